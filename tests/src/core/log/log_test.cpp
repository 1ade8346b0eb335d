/*
 * Covers the logging path from formatting a line to writing it to a file, with the masking of
 * secrets on the way. The file tests use a fixed clock, so that names and stamps can be compared
 * exactly. The handler test swaps Qt's message handler, which is shared by the whole process, and
 * has to put it back before it ends.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "../support/core_test_support.h"
#include "models/log/log_center.h"
#include "models/log/log_line.h"
#include "models/log/mask_secret.h"
#include "models/log/rendering_log_message_handler.h"
#include "models/service/tools_module_service.h"
#include "util/singleton.h"

namespace quorvel {
namespace {

using test::ReadAll;

TEST(LogCenterTest, StampsEachLineWithTheClockAndAppendsAcrossRuns) {
    QTemporaryDir dir;
    const QDateTime at(QDate(2024, 3, 1), QTime(9, 5, 3));
    {
        // Both centres get the same time and so the same file name. The inner block ends the first
        // before the second opens the file, whose earlier line must survive.
        LogCenter first(dir.path(), [&] { return at; });
        first.AppendLog(QStringLiteral("x"));
        EXPECT_TRUE(first.FilePath().endsWith(QStringLiteral("log_20240301090503")));
    }
    LogCenter second(dir.path(), [&] { return at; });
    second.AppendLog(QStringLiteral("[NET] GET https://h/a/b?sign=SECRET&t=1 → START"));
    // The query after the question mark is replaced by an ellipsis, while the path and the text
    // after the address stay. The escapes are the UTF-8 bytes of the ellipsis and the arrow.
    EXPECT_EQ(ReadAll(second.FilePath()),
              QByteArray("[2024-03-01 09:05:03] x\n[2024-03-01 09:05:03] [NET] GET https://h/a/b?\xE2\x80\xA6 "
                         "\xE2\x86\x92 START\n"));
}

TEST(LogCenterTest, MissingFolderSkipsAppends) {
    LogCenter center(QStringLiteral("/nonexistent/for/sure"), [] { return QDateTime::currentDateTime(); });
    center.AppendLog(QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(center.FilePath()));
}

TEST(MaskSecretTest, MasksAndStrips) {
    EXPECT_EQ(MaskSecret(QString()), QStringLiteral("<empty>"));
    EXPECT_EQ(MaskSecret(QStringLiteral("tok")), QStringLiteral("***"));
    // A question mark outside an address is left alone, and an address without a query is
    // unchanged.
    EXPECT_EQ(StripUrlQueries(QStringLiteral("no address here ?a=1")), QStringLiteral("no address here ?a=1"));
    EXPECT_EQ(StripUrlQueries(QStringLiteral("get http://x/y and https://z/w?k=v done")),
              QStringLiteral("get http://x/y and https://z/w?") + QChar(0x2026) + QStringLiteral(" done"));
}

TEST(LogLineTest, QualifiedFunctionNames) {
    // The cases cover what surrounds a name: return types, spaces inside template arguments, a
    // trailing const and a missing return type. For the lambda the cut comes at its own parameter
    // list, so the parentheses of Run() stay.
    const std::pair<const char*, const char*> cases[] = {
        {"bool quorvel::QuorvelApplication::InitQuorvel(int, char**)", "quorvel::QuorvelApplication::InitQuorvel"},
        {"void quorvel::A::B() const", "quorvel::A::B"},
        {"quorvel::A::A()", "quorvel::A::A"},
        {"std::map<int, int> quorvel::A::Get(std::pair<int, int>)", "quorvel::A::Get"},
        {"quorvel::A::Run()::<lambda(int)>", "quorvel::A::Run()::<lambda"},
        {"main", "main"},
    };
    for (const auto& [pretty, expected] : cases) {
        EXPECT_EQ(log::QualifiedFunctionName(pretty), QByteArray(expected)) << pretty;
    }
}

// A Qt message handler is a plain function pointer and cannot capture, hence the global text.
QString g_captured;
void Capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    g_captured += message + QLatin1Char('\n');
}

TEST(LogLineTest, FormatAndHandler) {
    const QtMessageHandler original = qInstallMessageHandler(Capture);
    QV_DEBUG(LOG_CAT_WORK) << "open " << QStringLiteral("a.qvp3") << 3;
    const QString line = g_captured.trimmed();
    // Compilers spell the anonymous namespace differently ("{anonymous}", "(anonymous namespace)").
    EXPECT_TRUE(line.startsWith(QStringLiteral("[LOG_CAT_WORK][quorvel::"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("::LogLineTest_FormatAndHandler_Test::TestBody:"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("][ThreadId0x"))) << line.toStdString();
    // Streamed parts are joined without spaces, and a QString is shown in quotes while a literal
    // is not.
    EXPECT_TRUE(line.endsWith(QStringLiteral("]open \"a.qvp3\"3"))) << line.toStdString();

    // The installed handler keeps Capture as its predecessor.
    g_captured.clear();
    InstallRenderingLogMessageHandler();
    QSignalSpy forwarded(Singleton<ToolsModuleService>::Instance(), &ToolsModuleService::SnSendRenderingLog);
    QV_DEBUG(LOG_CAT_RENDERING) << "dropped";
    EXPECT_EQ(forwarded.count(), 0);
    EXPECT_TRUE(g_captured.isEmpty());
    // The warning only mentions the category in its text and belongs to another one, so it is both
    // forwarded and passed on to Capture, unlike the debug line before it.
    QLoggingCategory named("quorvel.test");
    qCWarning(named) << "LOG_CAT_RENDERING from a library";
    EXPECT_EQ(forwarded.count(), 1);
    EXPECT_TRUE(g_captured.contains(QStringLiteral("LOG_CAT_RENDERING from a library")));

    qInstallMessageHandler(original);
    // The switches of the default category are shared by the whole process too, so they are turned
    // on again for later tests.
    for (QtMsgType type : {QtDebugMsg, QtWarningMsg, QtCriticalMsg, QtInfoMsg}) {
        QLoggingCategory::defaultCategory()->setEnabled(type, true);
    }
}

}  // namespace
}  // namespace quorvel
