/*
 * Drives single rows of the material list with synthetic mouse events and with download replies
 * emitted on the bus, then compares label texts, button state, recorded downloads, toasts and
 * emitted signals. A test prepares a material, often writes its files first, and lets the fixture
 * build and show a row for it. Clicks leave requests in the traffic recorder, and the tests play
 * the network by emitting progress, success, failure or start signals themselves. The recorder is
 * not cleared within a test, so expected counts add up from one step to the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "material_test_support.h"
#include "models/network/http/download_handle.h"
#include "models/service/track_module_service.h"
#include "util/data_paths.h"
#include "view/common/qv_toast.h"
#include "view/material/material_data_item.h"
#include "view/material/material_files.h"
#include "view/material/material_item_btn.h"
#include "view/material/material_item_progress.h"

namespace quorvel::test {
namespace {

using Btn = MaterialItemBtn;

class MaterialRowTest : public ::testing::Test {
protected:
    // Ownership stays in rows_. The returned pointer remains valid while more rows are added,
    // because a growing vector moves the unique_ptr and not the row. Files that the row should
    // find at its start must be on disk before this call.
    MaterialDataItem* Row(const std::shared_ptr<MaterialData>& material, bool beat_layout = true) {
        rows_.push_back(std::make_unique<MaterialDataItem>(material, beat_layout));
        rows_.back()->show();
        SettleDownloadChecks();
        return rows_.back().get();
    }
    // The name must be the object name of a QLabel below the row, since the result of findChild is
    // used without a null check.
    static QString Text(MaterialDataItem* row, const char* name) {
        return row->findChild<QLabel*>(QLatin1String(name))->text();
    }
    static void ClickButton(MaterialDataItem* row) { QTest::mouseClick(row->button(), Qt::LeftButton, {}, {9, 9}); }
    // Builds the event by hand so that the caller decides which buttons count as held. Qt gives a
    // move no button of its own, hence NoButton next to the held set. sendEvent delivers at once,
    // so what the widget does in answer has happened when this returns.
    static void Move(QWidget* widget, QPoint to, Qt::MouseButtons held) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton, held,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    // Members are destroyed in reverse order, so the rows go first, while the traffic recorder and
    // the data root still exist.
    ScopedDataRoot root_;
    MaterialTraffic traffic_;
    std::vector<std::unique_ptr<MaterialDataItem>> rows_;
};

TEST_F(MaterialRowTest, ColumnsShowTheMaterialAsTheLayoutWants) {
    const struct {
        float bpm;
        float duration;
        const char* tempo;
        // Durations are cut to whole seconds, not rounded: 185.9 becomes 185, which is 3 * 60 + 5
        // and so "03:05", and 59.99 stays "00:59". Tempos drop trailing zeros, so 120.0 reads
        // "120" while 7.25 keeps both decimals.
        const char* duration_text;
    } cases[] = {{120.0F, 185.9F, "120", "03:05"}, {92.5F, 59.99F, "92.5", "00:59"}, {7.25F, 0.0F, "7.25", "00:00"}};
    for (const auto& c : cases) {
        auto beat = Beat("b", c.bpm);
        beat->duration = c.duration;
        beat->beat_x = 3;
        beat->style = "Pop";
        beat->tone = "G大调";
        MaterialDataItem* row = Row(beat);
        EXPECT_EQ(Text(row, "tempo_label_"), c.tempo);
        EXPECT_EQ(Text(row, "duration_label_"), c.duration_text);
        EXPECT_EQ(Text(row, "beat_label_"), "3/4");
        EXPECT_EQ(Text(row, "tone_label_"), "G大调");
        EXPECT_EQ(Text(row, "style_label_"), "Pop");
        EXPECT_EQ(row->sizeHint(), QSize(502, 44));
    }

    auto flow = Flow("f", 92.5F);
    flow->bars = 8;
    flow->segments = {8, 8, 10};
    MaterialDataItem* row = Row(flow, false);
    // The other layout puts different values into the same labels: the tempo label holds the
    // number of bars, the beat label the segments joined by commas, and the tone label the tempo.
    EXPECT_EQ(Text(row, "tempo_label_"), "8");
    EXPECT_EQ(Text(row, "beat_label_"), "8,8,10");
    EXPECT_EQ(Text(row, "tone_label_"), "92.5");
    // This check means something only because Row() has shown the row; children of a hidden widget
    // report themselves invisible in any case.
    EXPECT_FALSE(row->findChild<QLabel*>("style_label_")->isVisible());
    EXPECT_FALSE(row->findChild<QLabel*>("duration_label_")->isVisible());
    EXPECT_EQ(row->width(), 485);
    // A pattern without segments leaves the label empty.
    EXPECT_EQ(Text(Row(Flow("g"), false), "beat_label_"), "");
}

TEST_F(MaterialRowTest, OnlyTooWideTitlesAndAuthorsAreElidedWithTheirTooltip) {
    auto wide = Beat(QStringLiteral("一首名字非常非常长的伴奏素材标题"));
    wide->author = QStringLiteral("Somebody With A Very Long Artist Name");
    MaterialDataItem* row = Row(wide);
    auto* title = row->findChild<QLabel*>("title_label_");
    const QFontMetrics metrics = title->fontMetrics();
    EXPECT_EQ(title->font().pixelSize(), 11);
    // Guards the checks below: with a font in which this title fits, nothing would be elided and
    // they would test the wrong case. The metrics come from the label itself, so the expected text
    // is cut with the font in use.
    ASSERT_GT(metrics.boundingRect(wide->title).width(), MaterialDataItem::kTitleWidth);
    EXPECT_EQ(title->text(), metrics.elidedText(wide->title, Qt::ElideRight, MaterialDataItem::kTitleWidth));
    EXPECT_NE(title->text(), wide->title);
    EXPECT_EQ(title->toolTip(), wide->title);
    EXPECT_EQ(row->findChild<QLabel*>("author_label_")->toolTip(), wide->author);

    // Widest title that still fits: no tooltip.
    QString fitting;
    // Tests the width with one more letter before adding it, so the loop ends with a title that
    // fits and would be too wide with the next letter.
    while (metrics.boundingRect(fitting + QLatin1Char('a')).width() <= MaterialDataItem::kTitleWidth) {
        fitting += QLatin1Char('a');
    }
    MaterialDataItem* narrow = Row(Beat(fitting));
    EXPECT_EQ(Text(narrow, "title_label_"), fitting);
    EXPECT_TRUE(narrow->findChild<QLabel*>("title_label_")->toolTip().isEmpty());
}

TEST_F(MaterialRowTest, OneFileNameRuleKeepsTitlesInsideTheirFolder) {
    const struct {
        const char* title;
        const char* url;
        const char* name;
    } cases[] = {
        {"夏天", "https://h/s/a.mp3", "夏天.mp3"},
        {"a/b\\c:d*e?f\"g<h>i|j", "https://h/x.wav", "a_b_c_d_e_f_g_h_i_j.wav"},
        {"..", "https://h/s/a.mid?sign=1/2#x", "...mid"},
        {"../../etc/x", "https://h.example/noext", ".._.._etc_x"},
        {"tab\there", "https://h/s.v2/file", "tab_here"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaterialFiles::FileName(QString::fromUtf8(c.title), c.url), QString::fromUtf8(c.name)) << c.title;
    }
    // A slash surviving in the name would change the folder part of the path, which is what the
    // next checks compare.
    auto beat = Beat("../上级");
    auto flow = Flow("../上级");
    EXPECT_EQ(QFileInfo(MaterialFiles::MainFilePath(*beat)).absolutePath(), DataPaths::MaterialBgmDir());
    EXPECT_EQ(QFileInfo(MaterialFiles::MainFilePath(*flow)).absolutePath(), DataPaths::MaterialBeatDir());
    EXPECT_EQ(QFileInfo(MaterialFiles::AuditionFilePath(*flow)).absolutePath(), DataPaths::MaterialAuditionDir());
    // For a pattern the file to listen to is the audition, not the main file.
    EXPECT_EQ(MaterialFiles::PreviewFilePath(*flow), MaterialFiles::AuditionFilePath(*flow));

    // The download writes where the import and the drag then read.
    MaterialDataItem* row = Row(beat);
    ClickButton(row);
    ASSERT_EQ(traffic_.downloads.size(), 1);
    // Index 1 of a recorded download is the path it is to be written to.
    EXPECT_EQ(traffic_.downloads[0][1].toString(), row->ImportFilePath());
}

TEST_F(MaterialRowTest, AnAccompanimentDownloadsOneFileWithItsRing) {
    auto beat = Beat("伴奏", 100, QByteArray(8192, 'x'));
    MaterialDataItem* row = Row(beat);
    Btn* button = row->button();
    ASSERT_EQ(button->state(), Btn::kNotDownloaded);
    ClickButton(row);
    ASSERT_EQ(traffic_.downloads.size(), 1);
    EXPECT_EQ(traffic_.downloads[0], (QVariantList{beat->url, MaterialFiles::MainFilePath(*beat), 7, beat->md5,
                                                   qint64(8192)}));
    EXPECT_EQ(button->state(), Btn::kDownloading);

    emit Bus()->SnRepDownloadProgressChangedByNet(beat->url, 2048, 8192, NetworkProvider::kDownloadMaterialAudio,
                                                  beat->md5);
    // 2048 of 8192 bytes is a quarter, so 90 of 360 degrees.
    EXPECT_EQ(button->ring_angle(), 90);
    // Replies of other files or other kinds of download are someone else's.
    emit Bus()->SnRepDownloadSuccessByNet(beat->url, "x", NetworkProvider::kDownloadMaterialAudio, "other");
    // The reply before this one had the right kind and a wrong hash; this one has the right hash
    // and a wrong kind. Both carry the row's own url, so the url alone must not be enough to
    // match.
    emit Bus()->SnRepDownloadSuccessByNet(beat->url, "x", NetworkProvider::kDownloadUserAvatar, beat->md5);
    EXPECT_EQ(button->state(), Btn::kDownloading);
    emit Bus()->SnRepDownloadSuccessByNet(beat->url, "x", NetworkProvider::kDownloadMaterialAudio, beat->md5);
    EXPECT_EQ(button->state(), Btn::kReady);

    // Without a size the ring stays empty.
    auto unsized = Beat("无大小");
    // The ring goes by the size in the material. The progress below reports a total of 8192, which
    // would give 90 degrees if it were used instead.
    unsized->file_size = 0;
    MaterialDataItem* other = Row(unsized);
    ClickButton(other);
    emit Bus()->SnRepDownloadProgressChangedByNet(unsized->url, 2048, 8192, NetworkProvider::kDownloadMaterialAudio,
                                                  unsized->md5);
    EXPECT_EQ(other->button()->ring_angle(), 0);
}

TEST_F(MaterialRowTest, AFailedDownloadToastsAndCanBeFetchedAgain) {
    auto beat = Beat("坏的");
    MaterialDataItem* row = Row(beat);
    ClickButton(row);
    emit Bus()->SnRepDownloadFailByNet(beat->url, "下载失败，请稍后重试", NetworkProvider::kDownloadMaterialAudio,
                                       beat->md5);
    // The toast has its own fixed text; the message carried by the failure signal is not shown.
    EXPECT_EQ(traffic_.toasts, (QList<QPair<int, QString>>{{kToastError, QStringLiteral("下载资源失败")}}));
    EXPECT_EQ(row->button()->state(), Btn::kNotDownloaded);
    EXPECT_EQ(row->button()->ring_angle(), 0);
    ClickButton(row);
    EXPECT_EQ(traffic_.downloads.size(), 2);
    EXPECT_EQ(row->button()->state(), Btn::kDownloading);
}

TEST_F(MaterialRowTest, ARhythmPatternIsReadyOnlyOnceBothFilesArrived) {
    auto flow = Flow("节奏");
    MaterialDataItem* row = Row(flow, false);
    ClickButton(row);
    ASSERT_EQ(traffic_.downloads.size(), 2);
    // Only the first four values are compared, which leaves out the size. The main file is
    // requested first, the audition second.
    EXPECT_EQ(traffic_.downloads[0].mid(0, 4),
              (QVariantList{flow->url, MaterialFiles::MainFilePath(*flow), 8, flow->md5}));
    EXPECT_EQ(traffic_.downloads[1].mid(0, 4),
              (QVariantList{flow->sample_url, MaterialFiles::AuditionFilePath(*flow), 7, flow->sample_md5}));
    // The audition's progress moves no ring.
    emit Bus()->SnRepDownloadProgressChangedByNet(flow->sample_url, 5, 10, NetworkProvider::kDownloadMaterialAudio,
                                                  flow->sample_md5);
    // 5 of 10 would have been 180 degrees if the audition counted.
    EXPECT_EQ(row->button()->ring_angle(), 0);
    emit Bus()->SnRepDownloadSuccessByNet(flow->url, "x", NetworkProvider::kDownloadRhythmPattern, flow->md5);
    EXPECT_EQ(row->button()->state(), Btn::kDownloading);
    emit Bus()->SnRepDownloadSuccessByNet(flow->sample_url, "x", NetworkProvider::kDownloadMaterialAudio,
                                          flow->sample_md5);
    EXPECT_EQ(row->button()->state(), Btn::kReady);

    // The pattern arrived, its audition failed: back to the arrow, with the toast.
    auto half = Flow("一半", 90, "other midi", "other audition");
    // This material has contents of its own, so its hashes differ from those of the first row,
    // which is still alive.
    MaterialDataItem* second = Row(half, false);
    ClickButton(second);
    emit Bus()->SnRepDownloadSuccessByNet(half->url, "x", NetworkProvider::kDownloadRhythmPattern, half->md5);
    emit Bus()->SnRepDownloadFailByNet(half->sample_url, "e", NetworkProvider::kDownloadMaterialAudio,
                                       half->sample_md5);
    EXPECT_EQ(second->button()->state(), Btn::kNotDownloaded);
    // value(0) gives an empty pair if there was no toast, so the check fails instead of reading
    // past the end of the list.
    EXPECT_EQ(traffic_.toasts.value(0).second, QStringLiteral("下载资源失败"));
}

TEST_F(MaterialRowTest, APressOnTheRingCancelsBothDownloadsQuietly) {
    auto flow = Flow("取消");
    MaterialDataItem* row = Row(flow, false);
    ClickButton(row);
    ASSERT_EQ(traffic_.downloads.size(), 2);
    // Plays the part of the network announcing a started download, and keeps a share of the handle
    // so that the test can ask it later whether it was cancelled. The url "u" belongs to no row,
    // and the kind is the audio one even for the pattern's main file, so a row has to recognise
    // its handles by hash.
    const auto start = [](const QString& hash) {
        auto handle = std::make_shared<DownloadHandle>();
        emit Bus()->SnRepDownloadStart("u", NetworkProvider::kDownloadMaterialAudio, hash, handle);
        return handle;
    };
    const auto main = start(flow->md5);
    const auto audition = start(flow->sample_md5);
    const auto other = start("another row's file");
    // While a download runs, a click cancels instead of requesting again, which is why the count
    // below is still 2.
    ClickButton(row);
    EXPECT_TRUE(main->cancelled());
    EXPECT_TRUE(audition->cancelled());
    EXPECT_FALSE(other->cancelled());
    EXPECT_EQ(row->button()->state(), Btn::kNotDownloaded);
    EXPECT_EQ(traffic_.downloads.size(), 2);
    // The cancelled downloads' own failures are no news.
    emit Bus()->SnRepDownloadFailByNet(flow->url, "e", NetworkProvider::kDownloadRhythmPattern, flow->md5);
    EXPECT_TRUE(traffic_.toasts.isEmpty());
    ClickButton(row);
    // Both files are requested anew: two from the first click and two from this one.
    EXPECT_EQ(traffic_.downloads.size(), 4);
    EXPECT_EQ(row->button()->state(), Btn::kDownloading);
}

TEST_F(MaterialRowTest, OnlyIntactFilesCountAsDownloaded) {
    const QByteArray content = "the accompaniment";
    auto beat = Beat("已下载", 120, content);
    // Written before the row is built, because the button takes its first state from the files it
    // finds then.
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*beat), content));
    EXPECT_EQ(Row(beat)->button()->state(), Btn::kReady);

    auto damaged = Beat("已损坏", 120, content);
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*damaged), "another content"));
    EXPECT_EQ(Row(damaged)->button()->state(), Btn::kNotDownloaded);
    EXPECT_FALSE(Btn::IsDownloaded(*damaged));
    // The kept digest follows a rewrite of the file.
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*damaged), content));
    // The writes all go to one path, so a digest remembered by path alone would still give the
    // answer for the earlier content.
    EXPECT_TRUE(Btn::IsDownloaded(*damaged));
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*damaged), "x"));
    EXPECT_FALSE(Btn::IsDownloaded(*damaged));

    // A pattern needs both of its files.
    auto flow = Flow("半个", 90, "m", "a");
    // The contents match the ones given to Flow(), so the missing audition is the only reason for
    // the first answer to be false.
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*flow), "m"));
    EXPECT_FALSE(Btn::IsDownloaded(*flow));
    ASSERT_TRUE(WriteBytes(MaterialFiles::AuditionFilePath(*flow), "a"));
    EXPECT_TRUE(Btn::IsDownloaded(*flow));
}

TEST_F(MaterialRowTest, APressShowsWhetherTheFilesAreStillThere) {
    const QByteArray content = "the accompaniment";
    auto beat = Beat("删掉了", 120, content);
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*beat), content));
    MaterialDataItem* row = Row(beat);
    ASSERT_EQ(row->button()->state(), Btn::kReady);

    // Gone from the data folder: the arrow comes back, and a click fetches it again.
    ASSERT_TRUE(QFile::remove(MaterialFiles::MainFilePath(*beat)));
    // The point lies right of the button cell, so this press reaches the row itself and does not
    // start a download as a click on the button would.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(row->button()->state(), Btn::kNotDownloaded);
    ClickButton(row);
    ASSERT_EQ(traffic_.downloads.size(), 1);
    EXPECT_EQ(row->button()->state(), Btn::kDownloading);

    // Put there meanwhile (another row of the same file): the play sign.
    auto other = Beat("放回了", 120, content);
    // Same content as the first material but another title, hence another path: the first row's
    // file is still missing.
    MaterialDataItem* later = Row(other);
    ASSERT_EQ(later->button()->state(), Btn::kNotDownloaded);
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*other), content));
    QTest::mouseClick(later, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(later->button()->state(), Btn::kReady);
    // A download under way keeps its ring.
    EXPECT_EQ(row->button()->state(), Btn::kDownloading);
    // The file of this row is not on disk, so going by the files alone would bring back the arrow
    // in the middle of the download.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_EQ(row->button()->state(), Btn::kDownloading);
}

TEST_F(MaterialRowTest, ADoubleClickPastTheButtonCellImportsADownloadedMaterial) {
    QSignalSpy imports(Singleton<TrackModuleService>::Instance(), &TrackModuleService::SnMaterialImportMidiOrAudio);
    auto beat = Beat("导入", 96.5F, "content");
    MaterialDataItem* row = Row(beat);
    // x = 41 is the first pixel past the button cell, and 40 still belongs to it. Without the
    // file, the double click ends in a toast and no import.
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(41, 20));
    EXPECT_EQ(imports.count(), 0);
    EXPECT_EQ(traffic_.toasts, (QList<QPair<int, QString>>{{kToastError, QStringLiteral("请先下载此素材")}}));

    // Written after the row was built, so the import must go by the files as they are at the
    // double click and not by what the row found at its start.
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*beat), "content"));
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(imports.count(), 0);
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(41, 20));
    ASSERT_EQ(imports.count(), 1);
    EXPECT_EQ(imports[0], (QVariantList{MaterialFiles::MainFilePath(*beat), "beat", "导入", 96.5F}));
    // Still the one toast from the first attempt; neither the double click inside the cell nor the
    // import added another.
    EXPECT_EQ(traffic_.toasts.size(), 1);
}

TEST_F(MaterialRowTest, ADragStartsOnePixelPastTheDistanceAndCarriesTheFileAndItsProperties) {
    auto flow = Flow("拖动", 91, "m", "a");
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*flow), "m"));
    ASSERT_TRUE(WriteBytes(MaterialFiles::AuditionFilePath(*flow), "a"));
    MaterialDataItem* row = Row(flow, false);
    const int distance = QApplication::startDragDistance();
    const QPoint from(200, 20);
    int drags = 0;
    QList<QUrl> urls;
    QVariantList properties;
    QStringList formats;
    // QDrag::exec() runs an event loop of its own, so the code after the move continues only once
    // the drag is over. The timer therefore has to be set before that move: it fires inside the
    // loop, copies the drag's data while the drag exists, and releases the mouse to end it.
    const auto end_drag = [&] {
        QTimer::singleShot(0, [&] {
            // A QDrag is a child of the widget given as its source, so the row finds it here.
            if (auto* drag = row->findChild<QDrag*>()) {
                ++drags;
                urls = drag->mimeData()->urls();
                formats = drag->mimeData()->formats();
                properties = {drag->mimeData()->property("bpm"), drag->mimeData()->property("type"),
                              drag->mimeData()->property("title")};
            }
            QTest::mouseRelease(row, Qt::LeftButton, {}, from);
        });
    };
    // A right press never drags.
    QTest::mousePress(row, Qt::RightButton, {}, from);
    Move(row, from + QPoint(distance + 5, 0), Qt::RightButton);
    QTest::mouseRelease(row, Qt::RightButton, {}, from);
    QTest::mousePress(row, Qt::LeftButton, {}, from);
    // The two offsets add up to exactly the distance here, and to one more at the second move:
    // with a distance of 10, 9 + 1 = 10 starts nothing and 10 + 1 = 11 starts the drag.
    Move(row, from + QPoint(distance - 1, 1), Qt::LeftButton);
    EXPECT_EQ(drags, 0);
    end_drag();
    Move(row, from + QPoint(distance, 1), Qt::LeftButton);
    // If the move started no drag, the timer fires here, while the locals it holds by reference
    // still exist, and the assertion reports the missing drag.
    QCoreApplication::processEvents();
    ASSERT_EQ(drags, 1);
    EXPECT_EQ(urls, QList<QUrl>{QUrl::fromLocalFile(MaterialFiles::MainFilePath(*flow))});
    // Bpm, type and title travel as properties of the mime data object, so they add no formats.
    EXPECT_EQ(formats, QStringList{QStringLiteral("text/uri-list")});
    EXPECT_EQ(properties, (QVariantList{QVariant(91.0F), "flow", "拖动"}));
    // Needed next to the comparison above, because QVariant treats equal numbers of different
    // numeric types as equal; a double of 91 would pass there.
    EXPECT_EQ(properties[0].typeId(), QMetaType::Float);
}

TEST_F(MaterialRowTest, APressOnTheBarSeeksSelectsAndStartsNoDrag) {
    auto beat = Beat("进度", 100, "c");
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*beat), "c"));
    MaterialDataItem* row = Row(beat);
    QSignalSpy selected(row, &MaterialDataItem::SelectChanged);
    QSignalSpy seeks(row, &MaterialDataItem::PosChanged);
    MaterialItemProgress* bar = row->progress();
    // Whole-number division makes this only about a quarter, so the expected positions below are
    // computed from the same integers. With a width of 102, x is 25 and the position 25 / 102, not
    // 0.25.
    const QPoint at(bar->width() / 4, 4);
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    Move(bar, at + QPoint(bar->width() / 4, 0), Qt::LeftButton);
    Move(bar, at + QPoint(bar->width() * 2, 30), Qt::LeftButton);  // not clamped
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
    // The press selects once; the two moves only seek.
    EXPECT_EQ(selected.count(), 1);
    ASSERT_EQ(seeks.count(), 3);
    EXPECT_FLOAT_EQ(seeks[0][0].toFloat(), float(at.x()) / float(bar->width()));
    EXPECT_FLOAT_EQ(seeks[1][0].toFloat(), float(at.x() + bar->width() / 4) / float(bar->width()));
    // The last move is more than two widths from the left edge, so its position is above 2 and is
    // passed on as it is.
    EXPECT_GT(seeks[2][0].toFloat(), 1.0F);
    // Qt hands a mouse event that a child ignores to its parent, so a bar that let these through
    // could make the row start a drag.
    EXPECT_EQ(row->findChild<QDrag*>(), nullptr);
}

TEST_F(MaterialRowTest, TheButtonAsksToPlayAndStopThePreviewFile) {
    auto flow = Flow("试听", 90, "m", "a");
    ASSERT_TRUE(WriteBytes(MaterialFiles::MainFilePath(*flow), "m"));
    ASSERT_TRUE(WriteBytes(MaterialFiles::AuditionFilePath(*flow), "a"));
    MaterialDataItem* row = Row(flow, false);
    QSignalSpy asks(row, &MaterialDataItem::PlayStatus);
    ClickButton(row);
    // A click only asks; the test answers it here by switching the row to playing, and the next
    // click then asks to stop.
    row->SetPlaying(true);
    EXPECT_EQ(row->button()->state(), Btn::kPlaying);
    EXPECT_TRUE(row->progress()->playing());
    ClickButton(row);
    ASSERT_EQ(asks.count(), 2);
    EXPECT_EQ(asks[0][1].toBool(), true);
    // Argument 1 says whether to play or stop, and argument 2 names the file, which for a pattern
    // is its audition.
    EXPECT_EQ(asks[0][2].toString(), MaterialFiles::AuditionFilePath(*flow));
    EXPECT_EQ(asks[1][1].toBool(), false);
    // A release outside the button (the press began on it) asks nothing.
    QTest::mousePress(row->button(), Qt::LeftButton, {}, {9, 9});
    QTest::mouseRelease(row->button(), Qt::LeftButton, {}, {30, 9});
    EXPECT_EQ(asks.count(), 2);
}

}  // namespace
}  // namespace quorvel::test
