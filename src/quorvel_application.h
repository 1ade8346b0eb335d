#pragma once

#include <QApplication>
#include <QMetaObject>

class QLockFile;
class QTimer;

namespace quorvel {

// The application object and its start-up chain. Three stages run one after
// another, each started by a ready signal of a provider thread:
//   1. InitQuorvel: single-instance check, settings and network providers;
//   2. StartInitGrpc (network ready): the rendering provider;
//   3. StartInitBase (rendering ready): the other providers, logging, services,
//      the start page and the hand-over poll.
class QuorvelApplication : public QApplication {
    Q_OBJECT
public:
    QuorvelApplication(int& argc, char** argv);
    ~QuorvelApplication() override;

    // False when another instance runs: this process must end at once.
    bool InitQuorvel(int argc, char** argv);

    // The orderly quit outside the editor window.
    static void QuitApplication();

    // True for a text that may stand for a project path (not null, over 2 characters).
    static bool IsUsablePathText(const QString& text);

    // The first argument, a relative path made absolute against the current folder;
    // null without one.
    static QString ProjectPathArgument(int argc, char** argv);

    bool event(QEvent* event) override;

private slots:
    void StartInitGrpc();
    void StartInitBase();
    void PollHandOverFile();

private:
    void InitBaseServices();
    void InitBaseModules();
    void InstallAudioFacade();
    void Init3rdParty();
    void RemoveReadmeFiles();
    void RegisterProjectFileAssociation();

    int argc_ = 0;
    char** argv_ = nullptr;
    QLockFile* instance_lock_ = nullptr;
    QTimer* hand_over_timer_ = nullptr;
    QMetaObject::Connection stage_trigger_;
};

}  // namespace quorvel
