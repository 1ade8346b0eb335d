/*
 * Cuts HTTP requests out of a byte stream that may arrive in pieces of any size. Feed collects
 * bytes in one buffer, parses the head once it is whole and then waits for the announced body
 * length. After kComplete, Take must be called before the next request can be read, since it
 * removes the body and resets the state.
 */
#include "http_message.h"

namespace quorvel::standin {

namespace {
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
}

QByteArray HttpMessage::Path() const {
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray HttpMessage::Query() const {
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

// An absent header and one with an empty value both come back empty.
QByteArray HttpMessage::Header(const QByteArray& name) const {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return header.second;
        }
    }
    return QByteArray();
}

HttpMessageParser::HttpMessageParser(qint64 max_body_bytes) : max_body_bytes_(max_body_bytes) {}

HttpMessageParser::State HttpMessageParser::Feed(const QByteArray& bytes) {
    buffer_.append(bytes);
    if (!have_head_) {
        const State head = ParseHead();
        if (head != State::kComplete) {
            return head;
        }
    }
    return buffer_.size() >= body_length_ ? State::kComplete : State::kNeedMore;
}

HttpMessageParser::State HttpMessageParser::ParseHead() {
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0) {
        // The limit is tested while the blank line that ends the head is still missing, so a peer
        // that never sends it cannot grow the buffer without end.
        return buffer_.size() > kMaxHeadBytes ? State::kError : State::kNeedMore;
    }
    const QList<QByteArray> lines = buffer_.left(end).split('\n');
    const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
    if (request_line.size() != 3 || !request_line[2].startsWith("HTTP/1.")) {
        return State::kError;
    }
    message_ = HttpMessage();
    message_.method = request_line[0];
    message_.target = request_line[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        line.chop(line.endsWith('\r') ? 1 : 0);
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon (-1) and one with an empty name (0).
        if (colon <= 0) {
            return State::kError;
        }
        // Values are kept as sent after the blank behind the colon: a trailing
        // blank ("Bearer ") is part of what a test checks.
        QByteArray value = line.mid(colon + 1);
        while (value.startsWith(' ') || value.startsWith('\t')) {
            value.remove(0, 1);
        }
        message_.headers.append({line.left(colon).trimmed(), value});
    }
    // The body is measured by Content-Length alone; a chunked one would count as length 0 and its
    // chunks would be read as the next request.
    if (!message_.Header("Transfer-Encoding").isEmpty()) {
        return State::kError;
    }
    bool ok = true;
    const QByteArray length = message_.Header("Content-Length");
    body_length_ = length.isEmpty() ? 0 : length.toLongLong(&ok);
    if (!ok || body_length_ < 0 || body_length_ > max_body_bytes_) {
        return State::kError;
    }
    buffer_.remove(0, end + 4);
    have_head_ = true;
    return State::kComplete;
}

// Bytes behind the body stay buffered as the start of the next request; Feed with an empty array
// examines them.
HttpMessage HttpMessageParser::Take() {
    HttpMessage message = std::move(message_);
    message.body = buffer_.left(body_length_);
    buffer_.remove(0, body_length_);
    have_head_ = false;
    body_length_ = 0;
    message_ = HttpMessage();
    return message;
}

}  // namespace quorvel::standin
