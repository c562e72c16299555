#pragma once
// Lets go of held on a worker thread: freeing the samples of a long channel takes
// milliseconds (hundreds of megabytes unmapped) the GUI thread need not wait for.
#include <QThreadPool>

#include <memory>
#include <utility>

namespace velmora {

template <class T> void releaseAside(T held)
{
    auto box = std::make_shared<T>(std::move(held));
    QThreadPool::globalInstance()->start([box = std::move(box)]() mutable { box.reset(); });
}

} // namespace velmora
