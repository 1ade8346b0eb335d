#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace quorvel {

// The toast of a finished export, audio or MIDI: it says where the files went.
inline QString ExportDoneText(const QString& folder) {
    return QCoreApplication::translate("quorvel::ExportDone", "导出成功") + QStringLiteral("：") +
           QDir::toNativeSeparators(folder);
}

}  // namespace quorvel
