/*
 * Checks how the resource provider unpacks its template archive, reads the catalogue and places
 * the tag clip, first with small archives built here and then with the built-in resources. The
 * fixture replaces the provider factory so that new providers read the test's own files, and
 * restores the default one afterwards. Requests and answers travel over the ModelProvider bus to a
 * provider on another thread, so each test starts it, allows it a moment and then waits for
 * answers.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "../support/core_test_support.h"
#include "models/provider/model_provider.h"
#include "models/resource/resource_provider.h"
#include "util/singleton.h"
#include "works/bean/work.h"
#include "works/project/project_file_manager.h"
#include "zip_writer.h"

namespace quorvel {
namespace {

// The factory reads these two paths at the moment it builds a provider, so they must be set before
// CreateProvider() is called.
QString g_archive_source;
QString g_tag_source;

using Templates = QList<std::shared_ptr<TemplateWorkInfo>>;

class ResourceProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_archive_source = sources_.filePath(QStringLiteral("templates.zip"));
        g_tag_source = sources_.filePath(QStringLiteral("tag.mp3"));
        QFile tag(g_tag_source);
        ASSERT_TRUE(tag.open(QIODevice::WriteOnly));
        tag.write("ID3 tag clip");
        tag.close();
        ModelProvider::SetFactory(kResourceProvider, [] {
            return static_cast<ModelProviderInterface*>(new ResourceProvider(g_archive_source, g_tag_source));
        });
    }
    // The provider has to be gone before the temporary folders are removed with the fixture. The
    // factory is replaced for the whole process: without the reset, the tests of the built-in
    // resources would get providers that point to deleted files.
    void TearDown() override {
        emit bus_->SnRelease();
        test::WaitUntil([&] { return provider_.isNull(); });
        ModelProvider::SetFactory(kResourceProvider,
                                  [] { return static_cast<ModelProviderInterface*>(new ResourceProvider()); });
    }

    // The archive has one top folder with ten entries: the catalogue, four template folders and
    // five extra folders. The extras lift the count over the 9 below which the provider unpacks
    // again, and removing them brings it under.
    void WriteArchive(const QByteArray& catalogue) {
        test::ZipWriter zip(g_archive_source);
        const QString top = QStringLiteral("template_projects_v2/");
        zip.Add(top + QStringLiteral("template_projects_v2_config.json"), catalogue);
        zip.Add(top + QStringLiteral("流行/流行.qvp3"), "p");
        zip.Add(top + QStringLiteral("流行/伴奏.mp3"), "m");
        zip.Add(top + QStringLiteral("rock/rock.qvp3"), "p");
        zip.Add(top + QStringLiteral("jazz/jazz.qvp3"), "p");
        zip.Add(top + QStringLiteral("upper/upper.QVP3"), "p");
        for (int i = 0; i < 5; ++i) {
            zip.Add(top + QStringLiteral("extra%1/readme.txt").arg(i), "x");
        }
    }

    // Asks for the templates until the provider answers (requests sent before its
    // thread connected them are lost).
    std::optional<Templates> Request(int timeout_ms = 3000) {
        QSignalSpy spy(bus_, &ModelProvider::SnRepLoadTemplateWorksSuccessByResource);
        // The request is sent once per call. Silence ends as std::nullopt and not as a failure, so
        // a test can also check that no answer comes.
        emit bus_->SnReqLoadTemplateWorksByResource();
        if (!test::WaitUntil([&] { return !spy.isEmpty(); }, timeout_ms)) {
            return std::nullopt;
        }
        return spy.first().first().value<Templates>();
    }

    void Start() {
        bus_->CreateProvider(kResourceProvider, true);
        provider_ = bus_->Provider(kResourceProvider);
        // Give the thread its start before the first request.
        test::WaitUntil([] { return false; }, 100);
    }

    QString Unpacked() const { return root_.DataRoot() + QStringLiteral("/template_projects/template_projects_v2"); }

    test::ScopedDataRoot root_;
    QTemporaryDir sources_;
    ModelProvider* bus_ = Singleton<ModelProvider>::Instance();
    QPointer<ModelProviderInterface> provider_;
};

TEST_F(ResourceProviderTest, UnpacksOnceAndAnswersSortedTemplates) {
    // Of the five entries three are answered. The folder of "upper" holds its project only with
    // the suffix in capitals, and "missing" has no folder at all; both are left out without
    // failing the rest.
    WriteArchive(R"([{"name":"rock","sort":3,"duration":30,"singers":["A","B"],"styles":["摇滚"]},
                     {"name":"流行","sort":1,"duration":12.0,"singers":[1]},
                     {"name":"upper","sort":0},
                     {"name":"missing","sort":0},
                     {"name":"jazz","sort":3}])");
    Start();
    const std::optional<Templates> first = Request();
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->size(), 3);
    EXPECT_TRUE(first->at(0)->path.endsWith(QStringLiteral("流行/流行.qvp3")));
    // The catalogue holds 12.0, which is read as the integer 12. The singer given as the number 1
    // is not a string and becomes an empty name, but keeps its place in the list.
    EXPECT_EQ(first->at(0)->duration, 12);
    EXPECT_EQ(first->at(0)->singers, QStringList{QString()});
    EXPECT_EQ(first->at(1)->sort, 3);
    EXPECT_EQ(first->at(2)->sort, 3);
    // rock and jazz share the sort value 3 and may come in either order, so the entry is picked by
    // its path.
    const Templates rock = first->at(1)->path.contains(QStringLiteral("rock")) ? Templates{first->at(1)} : Templates{first->at(2)};
    EXPECT_EQ(rock.first()->singers, (QStringList{"A", "B"}));
    EXPECT_EQ(rock.first()->styles, QStringList{QStringLiteral("摇滚")});
    // The clip is placed right after the answer.
    EXPECT_TRUE(test::WaitUntil([&] { return QFile::exists(root_.DataRoot() + QStringLiteral("/ai_tag/ai_tag_audio.mp3")); }));

    // Not unpacked again: a marker inside the unpacked folder survives.
    QFile marker(Unpacked() + QStringLiteral("/marker"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ASSERT_TRUE(Request().has_value());
    EXPECT_TRUE(QFile::exists(Unpacked() + QStringLiteral("/marker")));

    // Fewer than 9 entries: everything is unpacked anew.
    for (const QString& name : QDir(Unpacked()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name.startsWith(QStringLiteral("extra"))) {
            QDir(Unpacked() + QLatin1Char('/') + name).removeRecursively();
        }
    }
    ASSERT_TRUE(Request().has_value());
    // The missing marker shows that the old folder was replaced and not merely written over.
    EXPECT_FALSE(QFile::exists(Unpacked() + QStringLiteral("/marker")));
    EXPECT_TRUE(QFileInfo(Unpacked() + QStringLiteral("/extra0")).isDir());
}

// One entry without a name spoils the whole catalogue: even the valid rock entry is not answered.
// The 500 ms are the time in which silence is taken as the result, so they are spent in full when
// the test passes.
TEST_F(ResourceProviderTest, CatalogueEntryWithoutNameAnswersNothing) {
    WriteArchive(R"([{"name":"rock","sort":3},{"sort":1}])");
    Start();
    EXPECT_FALSE(Request(500).has_value());
}

TEST(TemplateCatalogueTest, BrokenCatalogueFails) {
    // The flag starts as true, so the first call has to clear it itself, and the next call has to
    // set it again: an object is not a catalogue, while an empty array is a valid one.
    bool ok = true;
    EXPECT_TRUE(ResourceProvider::ParseCatalogue("{}", QStringLiteral("/nowhere"), &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(ResourceProvider::ParseCatalogue("[]", QStringLiteral("/nowhere"), &ok).isEmpty());
    EXPECT_TRUE(ok);
    ResourceProvider::ParseCatalogue(R"([{"name":"../../etc"}])", QStringLiteral("/nowhere"), &ok);
    EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST(BuiltInResourcesTest, TemplateArchiveUnpacksIntoLoadableWorks) {
    test::ScopedDataRoot root;
    ModelProvider* bus = Singleton<ModelProvider>::Instance();
    // Relies on the default factory, whose provider reads the archive built into the program.
    bus->CreateProvider(kResourceProvider, true);
    QPointer<ModelProviderInterface> provider = bus->Provider(kResourceProvider);
    test::WaitUntil([] { return false; }, 100);
    QSignalSpy spy(bus, &ModelProvider::SnRepLoadTemplateWorksSuccessByResource);
    emit bus->SnReqLoadTemplateWorksByResource();
    ASSERT_TRUE(test::WaitUntil([&] { return !spy.isEmpty(); }));
    const auto templates = spy.first().first().value<QList<std::shared_ptr<TemplateWorkInfo>>>();
    ASSERT_EQ(templates.size(), 8);
    for (qsizetype i = 0; i < templates.size(); ++i) {
        // The sort values must run from 1 to 8 without gaps or repeats: the template at index 0
        // has 1, the one at index 7 has 8.
        EXPECT_EQ(templates[i]->sort, static_cast<int>(i) + 1);
        EXPECT_GT(templates[i]->duration, 0);
        WorksParseError error;
        const std::shared_ptr<Work> work = ProjectFileManager::Load(templates[i]->path, &error);
        ASSERT_NE(work, nullptr) << templates[i]->path.toStdString();
        EXPECT_EQ(error.error_code, 0);
        // Sung in common time, not one beat a bar.
        ASSERT_EQ(work->beat_count(), 1);
        EXPECT_EQ(work->GetBeat(0)->numerator(), 4) << templates[i]->path.toStdString();
        EXPECT_EQ(work->GetBeat(0)->denominator(), 4);
        // A loop the ruler's handles can move (they keep it at least 960 ticks
        // long): an empty one left the loop button with nothing to loop.
        EXPECT_EQ(work->loop_start(), 0) << templates[i]->path.toStdString();
        EXPECT_GE(work->loop_end() - work->loop_start(), 960) << templates[i]->path.toStdString();
    }
    EXPECT_TRUE(test::WaitUntil([&] { return QFile::exists(root.DataRoot() + QStringLiteral("/ai_tag/ai_tag_audio.mp3")); }));
    emit bus->SnRelease();
    // The provider's thread works inside the data root, so it is waited for before the root goes
    // out of scope.
    test::WaitUntil([&] { return provider.isNull(); });
}

TEST(BuiltInResourcesTest, TagClipIsAnMp3) {
    // The object is not used further, but it has to be constructed before the clip can be opened.
    ResourceProvider provider;  // registers the resources
    QFile clip(QString::fromLatin1(ResourceProvider::kTagAudioResource));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray head = clip.read(3);
    // An MP3 file starts with an ID3 tag or directly with a frame, whose first byte is 0xFF. The
    // cast is needed because a signed char would hold that byte as -1 and never equal 255.
    EXPECT_TRUE(head == "ID3" || static_cast<unsigned char>(head[0]) == 0xFF);
}

}  // namespace
}  // namespace quorvel
