/*
 * Walks the body from one boundary delimiter to the next and copies out the head and content
 * between them.
 */
#include "multipart_parts.h"

namespace quorvel::standin {

QList<MultipartPart> MultipartParts(const HttpMessage& request) {
    const QByteArray type = request.Header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    QList<MultipartPart> parts;
    if (at < 0) {
        return parts;
    }
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"')) {
        // A quoted boundary is used without its quotes, as the body does not repeat them.
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    }
    const QByteArray delimiter = "--" + boundary;
    qsizetype position = request.body.indexOf(delimiter);
    while (position >= 0) {
        const qsizetype head_start = position + delimiter.size();
        if (request.body.mid(head_start, 2) == "--") {
            break;
        }
        const qsizetype head_end = request.body.indexOf("\r\n\r\n", head_start);
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, head_end);
        // A part lacking its blank line or a following delimiter ends the walk; parts completed
        // before it are still returned.
        if (head_end < 0 || next < 0) {
            break;
        }
        MultipartPart part;
        part.head = request.body.mid(head_start, head_end - head_start).trimmed();
        // The blank line takes 4 bytes: with head_end 50 and next 60 the content is the 6 bytes
        // from 54.
        part.content = request.body.mid(head_end + 4, next - head_end - 4);
        const auto field = [&part](const QByteArray& key) {
            const qsizetype start = part.head.indexOf(key + "=\"");
            if (start < 0) {
                return QString();
            }
            const qsizetype from = start + key.size() + 2;
            return QString::fromUtf8(part.head.mid(from, part.head.indexOf('"', from) - from));
        };
        part.name = field("name");
        // Tells an empty filename from an absent one.
        part.has_filename = part.head.contains("filename=");
        part.filename = field("filename");
        parts.append(part);
        // Skips the line break, so position is again on a delimiter.
        position = next + 2;
    }
    return parts;
}

}  // namespace quorvel::standin
