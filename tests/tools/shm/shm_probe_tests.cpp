// The shared-memory probes, run as real processes.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSharedMemory>
#include <QString>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

// Starts the writer and reader probes as child processes and checks their merged output and exit
// codes; in one case the test process itself plays the writer. Probes expected to exit by
// themselves go through RunToEnd, while those that stay in their event loop are held by
// RunningProbe, whose destructor stops them. All sides meet at this one fixed key, so each test
// needs the segment to be absent when it starts, and two tests can't run at the same time.
const QString kKey = QStringLiteral("SharedMem");

// A segment left by a killed run would make every writer fail: attach and detach
// so Qt removes it when nobody else holds it.
void RemoveStaleSegment() {
    QSharedMemory stale(kKey);
    if (stale.attach()) {
        stale.detach();
    }
}

struct Finished {
    int exit_code;
    QString output;
};

Finished RunToEnd(const QString& program) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {});
    // A probe still running after ten seconds fails the test, but the function goes on and returns
    // whatever output and exit code there are by then.
    EXPECT_TRUE(process.waitForFinished(10000));
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// A probe that stays in its event loop until stopped.
class RunningProbe {
public:
    explicit RunningProbe(const QString& program) {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, {});
        process_.waitForStarted(10000);
    }
    ~RunningProbe() { Stop(); }

    // Waits until the probe has printed `count` lines.
    QString WaitForLines(int count) {
        // The buffer is checked before waiting because one read may bring several lines. output_
        // is kept between calls, so count is a total since the start, not a number of new lines.
        // Ten seconds without output, or the end of the process, also ends the loop and gives a
        // shorter text.
        while (output_.count('\n') < count && process_.waitForReadyRead(10000)) {
            output_ += QString::fromUtf8(process_.readAll());
        }
        return output_;
    }

    // Uses SIGTERM so that the probe can leave its event loop and return an exit code. A second
    // call, such as the destructor's after an explicit Stop, finds the process ended and only
    // returns the stored code.
    int Stop() {
        if (process_.state() == QProcess::NotRunning) {
            return process_.exitCode();
        }
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        process_.waitForFinished(10000);
        return process_.exitCode();
    }

    bool Running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
    QString output_;
};

class ShmProbeTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveStaleSegment(); }
    // The probes are locals of the test body, so they have already been stopped when this runs.
    void TearDown() override { RemoveStaleSegment(); }
};

TEST_F(ShmProbeTest, WriterThenReaderPrintsTheGreeting) {
    RunningProbe writer(QStringLiteral(SHM_WRITER_PATH));
    const QString written = writer.WaitForLines(2);
    EXPECT_EQ(written, QStringLiteral("Shared memory size:  100\n"
                                      "Write to shared memory:  Hello, shared memory\n"));

    RunningProbe reader(QStringLiteral(SHM_READER_PATH));
    EXPECT_EQ(reader.WaitForLines(1),
              QStringLiteral("Load from shared memory:  \"Hello, shared memory\"\n"));
    EXPECT_TRUE(reader.Running());

    EXPECT_EQ(reader.Stop(), 0);
    EXPECT_EQ(writer.Stop(), 0);
}

TEST_F(ShmProbeTest, ReaderWithoutWriterFails) {
    const Finished reader = RunToEnd(QStringLiteral(SHM_READER_PATH));
    EXPECT_EQ(reader.output, QStringLiteral("Attach shared memory failed\n"));
    EXPECT_EQ(reader.exit_code, 1);
}

TEST_F(ShmProbeTest, SecondWriterFails) {
    RunningProbe first(QStringLiteral(SHM_WRITER_PATH));
    // Waiting for the first writer's output keeps the second one from winning the race to create
    // the segment.
    first.WaitForLines(2);
    const Finished second = RunToEnd(QStringLiteral(SHM_WRITER_PATH));
    EXPECT_EQ(second.output, QStringLiteral("Create shared memory failed\n"));
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_TRUE(first.Running());
}

TEST_F(ShmProbeTest, SegmentIsGoneAfterTheWriterStops) {
    {
        RunningProbe writer(QStringLiteral(SHM_WRITER_PATH));
        writer.WaitForLines(2);
        EXPECT_EQ(writer.Stop(), 0);
    }
    const Finished reader = RunToEnd(QStringLiteral(SHM_READER_PATH));
    EXPECT_EQ(reader.output, QStringLiteral("Attach shared memory failed\n"));
    EXPECT_EQ(reader.exit_code, 1);
}

TEST_F(ShmProbeTest, ReaderCopiesAtMostTheSegmentWhenNoZeroByteIsInIt) {
    QSharedMemory segment(kKey);
    ASSERT_TRUE(segment.create(100));
    segment.lock();
    // Fills all 100 bytes and leaves no terminator, so only the segment's size can end the
    // reader's copy.
    std::memset(segment.data(), 'x', 100);
    segment.unlock();

    RunningProbe reader(QStringLiteral(SHM_READER_PATH));
    const QString expected = QStringLiteral("Load from shared memory:  \"%1\"\n").arg(QString(100, 'x'));
    EXPECT_EQ(reader.WaitForLines(1), expected);
}

}  // namespace
