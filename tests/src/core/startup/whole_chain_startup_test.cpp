#include <gtest/gtest.h>

#include <QFile>

#include "../support/core_test_support.h"
#include "editor_process.h"

namespace quorvel {
namespace {

// The whole start: three stages, the audio engine on the JACK dummy server the
// suite runs under, the start page, and a clean quit from it.
TEST(WholeChainStartupTest, StartsThroughItsStagesOpensTheEngineAndQuitsCleanly) {
    test::ScopedDataRoot root;
    test::EditorProcess editor(root, {}, "exit");
    ASSERT_TRUE(editor.WaitForLine("quorvel: first window shown", 20000)) << editor.Output().constData();
    ASSERT_TRUE(editor.Process().waitForFinished(20000));
    editor.WaitForLine("never", 10);
    const QByteArray output = editor.Output();
    const qsizetype engine_line = output.indexOf("quorvel: audio engine on ");
    ASSERT_GE(engine_line, 0) << output.constData() << editor.Process().readAllStandardError().right(4000).constData();
    // The page comes first, then the engine with a device name: it opened a real output.
    EXPECT_GT(engine_line, output.indexOf("quorvel: first window shown"));
    EXPECT_FALSE(output.contains("quorvel: editor shown"));
    EXPECT_NE(output.mid(engine_line).indexOf('\n'), qsizetype(sizeof("quorvel: audio engine on ") - 1));
    EXPECT_EQ(editor.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.Process().exitCode(), 0);
    EXPECT_TRUE(QFile::exists(root.DataRoot() + QStringLiteral("/Config/setting.ini")));
}

}  // namespace
}  // namespace quorvel
