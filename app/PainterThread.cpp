#include "app/PainterThread.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <memory>

namespace
{

// Ample for the painter's spans and rows, an eighth of the system's usual default.
constexpr uint PAINTER_STACK_BYTES = 1024 * 1024;
// The pool's thread waits for work without end.
constexpr int NEVER_EXPIRES = -1;
constexpr int START_TIMEOUT_MS = 10000;

// A thread of the pool's stack size started and ended: a pool thread that could not start would
// never report.
bool CanStartThread()
{
    const std::unique_ptr<QThread> probe(QThread::create([] {}));
    probe->setStackSize(PAINTER_STACK_BYTES);
    probe->start();
    probe->wait();
    return probe->isFinished();
}

} // namespace

bool PinPainterThread()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setStackSize(PAINTER_STACK_BYTES);
    pool->setExpiryTimeout(NEVER_EXPIRES);
    if (!CanStartThread())
        return false;
    QSemaphore started;
    pool->start([&started] { started.release(); });
    return started.tryAcquire(1, START_TIMEOUT_MS);
}
