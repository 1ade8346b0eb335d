#include "platform/linux_platform_integration.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "util/file_util.h"

namespace quorvel {

namespace {

// Everything the signal handler touches is prepared beforehand in fixed buffers.
constexpr size_t kPathCapacity = 4096;
constexpr size_t kRecordCapacity = 256;
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
const char kPendingCrashName[] = "pending_crash";

char g_dump_path[kPathCapacity];
char g_pending_path[kPathCapacity];
char g_dump_id[64];
// Two record buffers: the GUI thread formats into the spare one and then flips the
// index, so the handler never reads a half-formatted record.
char g_records[2][kRecordCapacity];
std::atomic<int> g_record_index{0};
// The last work id reported, kept for a handler installed after the report.
std::atomic<int> g_current_work_id{-1};
std::atomic<bool> g_handling{false};
struct sigaction g_previous[sizeof(kCrashSignals) / sizeof(kCrashSignals[0])];
char g_alt_stack[64 * 1024];

void WriteAll(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t wrote = ::write(fd, text, left);
        if (wrote <= 0) {
            return;
        }
        text += wrote;
        left -= static_cast<size_t>(wrote);
    }
}

void WriteFile(const char* path, const char* text) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    WriteAll(fd, text);
    ::close(fd);
}

void OnCrashSignal(int signal_number) {
    if (!g_handling.exchange(true)) {
        const char* record = g_records[g_record_index.load()];
        WriteFile(g_dump_path, record);
        WriteFile(g_pending_path, record);
    }
    // Let the default action end the process (and write a core where enabled).
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

bool CopyInto(char* target, size_t capacity, const QByteArray& text) {
    if (static_cast<size_t>(text.size()) >= capacity) {
        return false;
    }
    std::memcpy(target, text.constData(), static_cast<size_t>(text.size()));
    target[text.size()] = '\0';
    return true;
}

void FormatRecord(int work_id) {
    // The work centre reports from the GUI thread and from pool tasks: one writer
    // at a time, so the spare buffer is never the one a second writer just flipped in.
    static std::mutex writers;
    std::lock_guard<std::mutex> guard(writers);
    g_current_work_id.store(work_id);
    const int spare = 1 - g_record_index.load();
    std::snprintf(g_records[spare], kRecordCapacity, "%s\n%d\n", g_dump_id, work_id);
    g_record_index.store(spare);
}

QString DesktopQuote(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    // A literal percent sign is doubled in Exec values.
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool WriteText(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return FileUtil::WriteWhole(path, content);
}

void RunIfPresent(const QString& program, const QStringList& arguments) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        return;
    }
    QProcess process;
    process.start(path, arguments);
    process.waitForFinished(10000);
}

// Qt's own chooser (where the desktop offers none) opens so small that its side
// list cuts the folders' names and its last column the dates: it opens as large
// as they read, within the window it opens over.
constexpr QSize kChooserSize(960, 600);

// The room a chooser opened over `asking` has: the outermost window under it,
// since a small dialog that asks (the export settings) would squeeze the chooser
// to its own size; over a dialog with no window under it (the MIDI export), its
// screen. Nothing bounds a chooser that opens over nothing.
QSize ChooserRoom(const QWidget* asking) {
    const QWidget* over = asking != nullptr ? asking->window() : nullptr;
    while (over != nullptr && over->parentWidget() != nullptr) {
        over = over->parentWidget()->window();
    }
    if (over == nullptr) {
        return kChooserSize;
    }
    if (over->windowType() == Qt::Dialog && over->screen() != nullptr) {
        return over->screen()->availableGeometry().size();
    }
    return over->size();
}
// The side list's least width, and its room beside a place's icon and name
// (margins, the frame, a scroll bar).
constexpr int kChooserSideListWidth = 220;
constexpr int kChooserSideListRoom = 48;
// The columns of its detail list after the name (the date is the last).
constexpr int kChooserSizeColumn = 1;
constexpr int kChooserKindColumn = 2;

// `asking` is the widget the chooser opens over (by default its parent); a
// chooser made without a parent is placed centred over it.
QString RunChooser(QFileDialog& dialog, const QWidget* asking = nullptr) {
    if (asking == nullptr) {
        asking = dialog.parentWidget();
    }
    dialog.resize(kChooserSize.boundedTo(ChooserRoom(asking)).expandedTo(dialog.minimumSizeHint()));
    if (dialog.parentWidget() == nullptr && asking != nullptr) {
        QRect place(QPoint(), dialog.size());
        place.moveCenter(asking->window()->frameGeometry().center());
        dialog.move(place.topLeft());
    }
    auto* sides = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    const auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (sides != nullptr && sides->count() == 2 && places != nullptr) {
        // As wide as its places' names, within a third of the chooser.
        int widest = 0;
        for (int row = 0; row < places->model()->rowCount(); ++row) {
            widest = std::max(widest, places->fontMetrics().horizontalAdvance(
                                          places->model()->index(row, 0).data().toString()));
        }
        const int third = dialog.width() / 3;
        const int width = std::clamp(widest + places->iconSize().width() + kChooserSideListRoom,
                                     std::min(kChooserSideListWidth, third), third);
        sides->setSizes({width, dialog.width() - width});
    }
    // The dates, last, take the room the wider chooser gives; the sizes and
    // kinds before them are as wide as what they show ("34.2 KiB", "WAV audio"
    // were cut to "34…iB", "WA…io").
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView")); details != nullptr) {
        details->header()->setStretchLastSection(true);
        for (const int column : {kChooserSizeColumn, kChooserKindColumn}) {
            details->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

LinuxPlatformIntegration::~LinuxPlatformIntegration() {
    RemoveCrashHandler();
}

QString LinuxPlatformIntegration::ExecLine(const QString& program_path) {
    return DesktopQuote(program_path) + QStringLiteral(" %f");
}

bool LinuxPlatformIntegration::RegisterFileAssociation(const QString& program_path, const QString& icon_path) {
    const QString data_home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QByteArray mime =
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"") +
        kMimeType +
        QByteArrayLiteral("\">\n"
                          "    <comment>Corvane Vireon Quorvel Works File</comment>\n"
                          "    <glob pattern=\"*.qvp3\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n");
    const QString desktop = QStringLiteral(
                                "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Corvane Vireon Quorvel\n"
                                "Comment=Corvane Vireon Quorvel Works File\n"
                                "Exec=%1\n"
                                "Icon=%2\n"
                                "MimeType=%3;\n"
                                "NoDisplay=true\n")
                                .arg(ExecLine(program_path), icon_path, QString::fromLatin1(kMimeType));
    const QString mime_dir = data_home + QStringLiteral("/mime");
    const QString apps_dir = data_home + QStringLiteral("/applications");
    const bool written =
        WriteText(mime_dir + QStringLiteral("/packages/") + QLatin1String(kProgId) + QStringLiteral(".xml"), mime) &&
        WriteText(apps_dir + QLatin1Char('/') + QLatin1String(kProgId) + QStringLiteral(".desktop"),
                  desktop.toUtf8());
    // The desktop's notice that associations changed: rebuild its caches.
    RunIfPresent(QStringLiteral("update-mime-database"), {mime_dir});
    RunIfPresent(QStringLiteral("update-desktop-database"), {apps_dir});
    return written;
}

std::optional<PlatformIntegration::CrashRecord> LinuxPlatformIntegration::TakePreviousCrash(const QString& dump_dir) {
    QFile pending(dump_dir + QLatin1Char('/') + QLatin1String(kPendingCrashName));
    if (!pending.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = pending.readAll().split('\n');
    pending.close();
    pending.remove();
    if (lines.size() < 2 || lines[0].isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    CrashRecord record;
    record.dump_id = QString::fromLatin1(lines[0]);
    record.work_id = lines[1].toInt(&ok);
    if (!ok) {
        record.work_id = -1;
    }
    return record;
}

void LinuxPlatformIntegration::InstallCrashHandler(const QString& dump_dir) {
    if (installed_) {
        return;
    }
    const QByteArray dump_id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    const QByteArray dir = QFile::encodeName(dump_dir);
    if (!CopyInto(g_dump_id, sizeof g_dump_id, dump_id) ||
        !CopyInto(g_dump_path, sizeof g_dump_path, dir + '/' + dump_id + ".dmp") ||
        !CopyInto(g_pending_path, sizeof g_pending_path, dir + '/' + kPendingCrashName)) {
        return;
    }
    FormatRecord(g_current_work_id.load());
    stack_t alt_stack{};
    alt_stack.ss_sp = g_alt_stack;
    alt_stack.ss_size = sizeof g_alt_stack;
    ::sigaltstack(&alt_stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnCrashSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        ::sigaction(kCrashSignals[i], &action, &g_previous[i]);
    }
    installed_ = true;
}

void LinuxPlatformIntegration::RemoveCrashHandler() {
    if (!installed_) {
        return;
    }
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        ::sigaction(kCrashSignals[i], &g_previous[i], nullptr);
    }
    installed_ = false;
}

void LinuxPlatformIntegration::SetCurrentWorkId(int work_id) {
    FormatRecord(work_id);
}

QString LinuxPlatformIntegration::DesktopFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString LinuxPlatformIntegration::GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                                  const QString& filter) {
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return RunChooser(dialog);
}

QString LinuxPlatformIntegration::GetSaveFileName(QWidget* parent, const QString& caption,
                                                  const QString& proposed_path, const QString& filter,
                                                  const QString& default_suffix) {
    const QFileInfo proposed(proposed_path);
    QFileDialog dialog(parent, caption, proposed.absolutePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(proposed.fileName());
    // Qt wants the suffix without its dot.
    dialog.setDefaultSuffix(default_suffix.startsWith(QLatin1Char('.')) ? default_suffix.mid(1) : default_suffix);
    dialog.setNameFilter(filter);
    return RunChooser(dialog);
}

QString LinuxPlatformIntegration::GetExistingDirectory(QWidget* parent, const QString& caption,
                                                       const QString& folder) {
    // Made without a parent: the dialogs that ask paint with a style sheet for
    // every widget under them, which would paint the chooser's labels dark on dark.
    QFileDialog dialog(nullptr, caption, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return RunChooser(dialog, parent);
}

void LinuxPlatformIntegration::ShowInFileManager(const QString& path) {
    const QFileInfo info(path);
    const bool is_folder = info.isDir();
    // The freedesktop file-manager interface selects the file in its folder; a
    // desktop without one (or a bus without a session) gets the folder opened.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"),
            is_folder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            return;
        }
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(is_folder ? info.absoluteFilePath() : info.absolutePath()));
}

}  // namespace quorvel
