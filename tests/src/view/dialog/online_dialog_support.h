#pragma once

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "view/common/dialog_seams.h"

namespace quorvel::test {

// The desktop calls of the online dialogs, recorded instead of made: no browser
// opens, no program starts and the test program does not quit.
struct DesktopRecorder {
    struct Start {
        QString program;
        QStringList arguments;
    };

    DesktopRecorder() {
        DialogSeams& seams = DialogSeams::Get();
        seams.toast = [this](int level, const QString& text) { toasts.append({level, text}); };
        seams.open_web_page = [this](const QString& address) {
            pages.append(address);
            return true;
        };
        seams.start_detached = [this](const QString& program, const QStringList& arguments) {
            starts.append({program, arguments});
            return true;
        };
        seams.quit_application = [this] { ++quits; };
    }
    ~DesktopRecorder() { DialogSeams::Reset(); }

    QList<QPair<int, QString>> toasts;
    QStringList pages;
    QList<Start> starts;
    int quits = 0;
};

// PATH for the test's span: a folder of its own in front, with an opener there
// (xdg-open, doing nothing) or, for a desktop without any, that folder alone.
class ScopedPath {
public:
    explicit ScopedPath(bool with_opener) : saved_(qgetenv("PATH")) {
        if (with_opener) {
            QFile opener(bin_.filePath(QStringLiteral("xdg-open")));
            opener.open(QIODevice::WriteOnly);
            opener.write("#!/bin/sh\nexit 0\n");
            opener.close();
            opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", with_opener ? bin_.path().toUtf8() + ':' + saved_ : bin_.path().toUtf8());
    }
    ~ScopedPath() { qputenv("PATH", saved_); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    QByteArray saved_;
    QTemporaryDir bin_;
};

}  // namespace quorvel::test
