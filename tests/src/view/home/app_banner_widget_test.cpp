/*
 * Runs a real AppBannerWidget through its public calls and checks layout, rotation, clicks and the
 * handling of project packages. Events built by a small helper go in through setAppEvents, and the
 * tests read the result back from the current index, the indicator labels, the style sheets, the
 * click signal and the files under a temporary data root. Rotation is mostly stepped by calling
 * changedAds directly, so few checks depend on real time. Download requests are captured from the
 * ModelProvider singleton as strings, and an arriving download is imitated by writing the zip and
 * calling downSuccess.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "../../core/resource/zip_writer.h"
#include "../../core/support/core_test_support.h"
#include "models/account/user_account.h"
#include "models/provider/model_provider.h"
#include "util/data_paths.h"
#include "util/singleton.h"
#include "view/home/app_banner_widget.h"

namespace quorvel {
namespace {

using Type = NetworkProvider::DOWNLOAD_TYPE;

// The three package fields stay empty unless a name is given, so Event("p") stands for an event
// with a picture and no project to fetch.
AppEventInfo Event(const QString& image, const QString& name = QString(), const QString& md5 = QString()) {
    AppEventInfo event;
    event.image = image;
    event.uri = QStringLiteral("https://news.example/") + image;
    if (!name.isEmpty()) {
        event.qvp_uri = QStringLiteral("https://files.example/") + name + QStringLiteral(".zip");
        event.qvp_name = name;
        event.qvp_md5 = md5;
    }
    return event;
}

// toHex gives lower-case digits, 32 of them for an MD5.
QString Md5(const QByteArray& bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()); }

// The banner at the start page's size, built and running, in a fresh data root;
// the download requests it sends are kept.
class AppBannerTest : public ::testing::Test {
protected:
    AppBannerTest() {
        // The geometry expected in the layout test is derived from this 180 x 304 size, so both
        // must change together.
        banner_.setFixedSize(180, 304);
        banner_.initWidget();
        banner_.initForm();
        // The provider is a singleton that outlives each fixture and the lambda captures this, so
        // the connection is stored and cut in the destructor. Without that, a later test's request
        // would write into a destroyed list.
        requests_ = QObject::connect(Singleton<ModelProvider>::Instance(), &ModelProvider::SnReqDownloadFileByNet,
                                     [this](const QString& url, const QString& path, Type type, const QString& hash) {
                                         downloads_.append(QStringLiteral("%1 %2 %3 %4").arg(url, path).arg(int(type)).arg(hash));
                                     });
    }
    ~AppBannerTest() override { QObject::disconnect(requests_); }

    static QString Picture(const QString& url) { return UserAccount::LocalImagePath(url); }
    // Returns void because ASSERT_TRUE needs it; a failed save ends only this helper, and the
    // calling test goes on. The format is named explicitly, so the suffix of the cache path does
    // not matter.
    static void WritePicture(const QString& url) {
        QImage image(18, 29, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(Picture(url), "PNG"));
    }
    static QString Zip(const QString& name) { return DataPaths::BannerProjectDir() + QStringLiteral("/") + name + ".zip"; }
    // A package unpacking to <name>/<name>.qvp3 (and whatever else is asked), returned as bytes.
    static QByteArray WritePackage(const QString& name, const QString& extra_entry = QString()) {
        {
            // The inner scope destroys the writer before the archive is read back, so the returned
            // bytes, and any MD5 taken from them, are those of the closed file.
            test::ZipWriter zip(Zip(name));
            zip.Add(name + QStringLiteral("/") + name + QStringLiteral(".qvp3"), "project");
            if (!extra_entry.isEmpty()) {
                zip.Add(extra_entry, "x");
            }
        }
        return test::ReadAll(Zip(name));
    }
    void Press() { QTest::mousePress(banner_.picture_area(), Qt::LeftButton, {}, QPoint(20, 20)); }
    void ClickButton() { QTest::mouseClick(banner_.details_button(), Qt::LeftButton); }
    QString PictureStyle() const { return banner_.picture_area()->styleSheet(); }

    // Declared before the banner so that the data root is set up first and torn down last, and the
    // banner never runs without it.
    test::ScopedDataRoot root_;
    AppBannerWidget banner_;
    QStringList downloads_;
    QMetaObject::Connection requests_;
};

TEST_F(AppBannerTest, BuildsTheStartPageLayoutAndRunsItsTimer) {
    banner_.show();
    // The heights add up to the widget: the picture takes 0 to 290, a gap of 10 follows, and the
    // indicator strip at 300 with height 4 ends at 304.
    EXPECT_EQ(banner_.picture_area()->size(), QSize(180, 290));
    EXPECT_EQ(banner_.findChild<QWidget*>("indicator_parent_widget")->size(), QSize(180, 4));
    EXPECT_EQ(banner_.findChild<QWidget*>("indicator_parent_widget")->y(), 300);
    const QRect button = banner_.details_button()->geometry();
    // The button is centred, (180 - 130) / 2 = 25, and its bottom edge sits 30 above the
    // picture's, which puts its top at 231.
    EXPECT_EQ(button, QRect(25, 290 - 30 - 29, 130, 29));
    EXPECT_EQ(banner_.details_button()->text(), "点此了解详情 >>");
    EXPECT_EQ(banner_.interval(), 3000);
    EXPECT_TRUE(banner_.timer()->isActive());
    EXPECT_EQ(banner_.timer()->interval(), 3000);
    // A new interval must reach the timer that is already running, not just the stored value.
    banner_.setInterval(40);
    EXPECT_EQ(banner_.timer()->interval(), 40);
}

TEST_F(AppBannerTest, ThreeEventsStartAtTheSecondAndCycleWithTheirPictures) {
    WritePicture("https://h/x/a.png");
    WritePicture("https://h/c.png");
    banner_.setAppEvents({Event("https://h/x/a.png"), Event("https://h/b.png"), Event("https://h/c.png")});
    ASSERT_EQ(banner_.indicators().size(), 3);
    EXPECT_EQ(banner_.indicators()[0]->size(), QSize(4, 4));
    // Shown at 0, 3000, 6000 and 9000 ms.
    const int expected[] = {1, 2, 0, 1};
    for (int tick = 0; tick < 4; ++tick) {
        if (tick > 0) {
            banner_.changedAds();
        }
        const int index = expected[tick];
        ASSERT_EQ(banner_.current_index(), index) << "tick " << tick;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(banner_.indicators()[i]->styleSheet().contains("indicator1_check"), i == index);
        }
        // The missing picture must give the "none" style without a hover rule, and must not stop
        // the rotation.
        if (index == 1) {  // b.png was never downloaded
            EXPECT_EQ(PictureStyle(), "QWidget#widgetBg{image:url(none);}");
        } else {
            const QString file = Picture(index == 0 ? "https://h/x/a.png" : "https://h/c.png");
            EXPECT_EQ(PictureStyle(), QStringLiteral("QWidget#widgetBg:hover{image:url(%1); border: 0.5px solid white;}"
                                                     "QWidget#widgetBg{image:url(%1);}")
                                          .arg(file));
        }
    }
    // The loop ends at index 1, so from here only the timer itself can bring the banner to 2.
    banner_.setInterval(20);
    ASSERT_TRUE(test::WaitUntil([this] { return banner_.current_index() == 2; }, 2000));
}

TEST_F(AppBannerTest, ClicksReportTheCurrentEventOnlyWhenThereIsOne) {
    QSignalSpy clicks(&banner_, &AppBannerWidget::SnAppBannerClick);
    Press();
    ClickButton();
    EXPECT_EQ(clicks.size(), 0) << "right after initForm";

    // With two events the banner also starts at the second, hence "two.png" from both the picture
    // and the button.
    banner_.setAppEvents({Event("one.png"), Event("two.png")});
    Press();
    ClickButton();
    ASSERT_EQ(clicks.size(), 2);
    for (const QList<QVariant>& click : clicks) {
        EXPECT_EQ(click.at(0).value<AppEventInfo>().image, "two.png");
    }

    // A label that is not one of the indicators matches no event, so the index becomes -1 and both
    // click paths must stay silent.
    QLabel stranger;
    banner_.changedAds(&stranger);
    EXPECT_EQ(banner_.current_index(), -1);
    EXPECT_EQ(PictureStyle(), "QWidget#widgetBg{image:url(none);}");
    Press();
    ClickButton();
    EXPECT_EQ(clicks.size(), 2) << "index -1";

    banner_.setAppEvents({});
    EXPECT_TRUE(banner_.indicators().isEmpty());
    banner_.changedAds();
    Press();
    ClickButton();
    EXPECT_EQ(clicks.size(), 2) << "no events";
}

TEST_F(AppBannerTest, OneEventKeepsItsIndicatorPlainAndShowsAgain) {
    banner_.setAppEvents({Event("only.png")});
    // The start at the second event cannot apply to a single one, so the index is 0, and advancing
    // wraps back to it.
    EXPECT_EQ(banner_.current_index(), 0);
    banner_.changedAds();
    EXPECT_EQ(banner_.current_index(), 0);
    EXPECT_TRUE(banner_.indicators()[0]->styleSheet().isEmpty());
}

TEST_F(AppBannerTest, NumberedIndicatorsAreWrittenOnlyWhenEventsArrive) {
    banner_.setAppEvents({Event("a"), Event("b")});
    banner_.setBannerStyle(AppBannerWidget::NumberIndicators);
    // Changing the style leaves existing labels without numbers; the next setAppEvents writes
    // them, counting from 1. Switching back to colours below clears the text at once.
    EXPECT_EQ(banner_.indicators()[0]->text(), "");
    banner_.setAppEvents({Event("a"), Event("b"), Event("c")});
    EXPECT_EQ(banner_.indicators()[2]->text(), "3");
    banner_.changedAds();
    EXPECT_EQ(banner_.indicators()[banner_.current_index()]->styleSheet(), "QLabel{color:#FFFFFF;background:#0C7FC8;}");
    banner_.setBannerStyle(AppBannerWidget::ColorIndicators);
    EXPECT_EQ(banner_.indicators()[2]->text(), "");
    banner_.setBannerFixedSize(QSize(8, 6));
    EXPECT_EQ(banner_.indicators()[1]->size(), QSize(8, 6));
}

TEST_F(AppBannerTest, PackagesAreRequestedUnlessTheRightOneIsOnDisk) {
    const QString right_md5 = Md5(WritePackage("kept"));
    WritePackage("stale");
    // Only "stale" and "fresh" lead to a request: "kept" matches its MD5, the fourth event names
    // no package, and the last two names contain a slash that would lead outside the package
    // folder or into a subfolder.
    banner_.setAppEvents({Event("p", "kept", right_md5), Event("p", "stale", "0123"), Event("p", "fresh", "0123"),
                          Event("p"), Event("p", "../escape", "0"), Event("p", "a/b", "0")});
    // A package with the wrong MD5 is deleted before it is requested again, while the matching one
    // is left alone.
    EXPECT_FALSE(QFile::exists(Zip("stale")));
    EXPECT_TRUE(QFile::exists(Zip("kept")));
    EXPECT_EQ(downloads_, (QStringList{
                              "https://files.example/stale.zip " + Zip("stale") + " 12 stale",
                              "https://files.example/fresh.zip " + Zip("fresh") + " 12 fresh",
                          }));
}

TEST_F(AppBannerTest, ArrivedPackagesAreUnpackedOnlyWithTheAnnouncedMd5AndInsideTheirFolder) {
    const QString dir = DataPaths::BannerProjectDir();
    // The extra entry climbs out of the target folder; the MD5 is taken over the whole archive, so
    // the package still counts as genuine and only the unpacking can keep that entry out.
    const QString good_md5 = Md5(WritePackage("good", QStringLiteral("../outside.txt")));
    WritePackage("bad");
    banner_.setAppEvents({Event("p", "good", good_md5), Event("p", "bad", "ffff")});
    // The two packages were on disk before: "bad" was deleted and asked for again.
    WritePackage("bad");
    const QString file = Zip("good");

    // File, name and MD5 are all right here, so the download type alone must prevent the
    // unpacking.
    banner_.downSuccess("u", file, NetworkProvider::kDownloadEventPicture, "good");
    EXPECT_FALSE(QFile::exists(dir + "/good/good.qvp3")) << "other download types are not ours";
    banner_.downSuccess("u", file, NetworkProvider::kDownloadEventProject, "good");
    EXPECT_TRUE(QFile::exists(dir + "/good/good.qvp3"));
    // An accepted zip stays on disk after unpacking, whereas the rejected one below is removed.
    EXPECT_TRUE(QFile::exists(Zip("good")));
    EXPECT_FALSE(QFile::exists(DataPaths::Root() + "/outside.txt"));

    banner_.downSuccess("u", Zip("bad"), NetworkProvider::kDownloadEventProject, "bad");
    EXPECT_FALSE(QFile::exists(dir + "/bad/bad.qvp3"));
    EXPECT_FALSE(QFile::exists(Zip("bad")));
}

}  // namespace
}  // namespace quorvel
