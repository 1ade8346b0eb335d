/*
 * Joins a singer's tags into one text, adding the joint after each tag.
 */
#include "works/singer/singer_metadata.h"

namespace quorvel {

QString SingerMetadata::TagsText(QChar separator) const {
    if (tags_.isEmpty()) {
        return QString();
    }
    const QString joint = QStringLiteral(" ") + separator + QStringLiteral(" ");
    QString text;
    for (const QString& tag : tags_) {
        text += tag + joint;
    }
    // Drops the joint left after the last tag, three characters: "a | b | " becomes "a | b".
    text.chop(joint.size());
    return text;
}

}  // namespace quorvel
