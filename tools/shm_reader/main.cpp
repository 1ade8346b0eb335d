// Attaches to the shared-memory segment "SharedMem" and prints its zero-terminated text.
#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QSharedMemory>

#include <cstring>

#include "quit_on_signal.h"

// Copies the text into a local buffer under the segment's lock and prints it after unlocking; a
// failed attach, lock or unlock returns 1.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    quorvel::QuitOnSignal quit_on_signal;

    QSharedMemory shared_memory(QStringLiteral("SharedMem"));
    // Attaching does not create the segment, so the writer must have done so first.
    if (!shared_memory.attach(QSharedMemory::ReadWrite)) {
        qDebug() << "Attach shared memory failed";
        return 1;
    }
    if (!shared_memory.lock()) {
        qDebug() << "Can't lock the shared memory";
        return 1;
    }
    QBuffer buffer;
    buffer.open(QBuffer::WriteOnly);
    const char* text = static_cast<const char*>(shared_memory.constData());
    const qsizetype size = shared_memory.size();
    // The search stops at the segment's size, so unterminated text is taken whole; "Hello, shared
    // memory" has its zero at offset 20, giving length 20.
    const void* zero = std::memchr(text, '\0', static_cast<size_t>(size));
    const qsizetype length = zero != nullptr ? static_cast<const char*>(zero) - text : size;
    buffer.write(text, length);
    buffer.close();
    if (!shared_memory.unlock()) {
        qDebug() << "Can't unlock the shared memory";
        return 1;
    }
    qDebug() << "Load from shared memory: " << buffer.buffer();

    return app.exec();
}
