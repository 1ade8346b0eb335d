// Creates the shared-memory segment "SharedMem", writes a greeting into it and keeps
// it alive until the process is stopped.
#include <QCoreApplication>
#include <QDebug>
#include <QSharedMemory>

#include <cstring>

#include "quit_on_signal.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    quorvel::QuitOnSignal quit_on_signal;

    QSharedMemory shared_memory(QStringLiteral("SharedMem"));
    if (!shared_memory.create(100, QSharedMemory::ReadWrite)) {
        qDebug() << "Create shared memory failed";
        return 1;
    }
    qDebug() << "Shared memory size: " << shared_memory.size();

    if (!shared_memory.lock()) {
        qDebug() << "Can't lock the shared memory";
        return 1;
    }
    static const char kGreeting[] = "Hello, shared memory";
    std::memcpy(shared_memory.data(), kGreeting, sizeof(kGreeting));
    if (!shared_memory.unlock()) {
        qDebug() << "Can't unlock the shared memory";
        return 1;
    }
    qDebug() << "Write to shared memory: " << kGreeting;

    return app.exec();
}
