#include "Morvi_Comic/ComicDetail/ComicRequestLanes.h"

#include <exception>

namespace morvi {

std::shared_ptr<ComicRequestLanes> ComicRequestLanes::shared()
{
    static const auto lanes = std::make_shared<ComicRequestLanes>();
    return lanes;
}

qsizetype ComicRequestLanes::pending(const QString& comicId) const
{
    const auto lane = m_lanes.value(comicId);
    return lane ? lane->queued : 0;
}

QCoro::Task<void> ComicRequestLanes::run(QString comicId, Job job)
{
    const std::shared_ptr<ComicRequestLanes> self = shared_from_this();
    std::shared_ptr<Lane> lane = m_lanes.value(comicId);
    if (!lane) {
        lane = std::make_shared<Lane>();
        m_lanes.insert(comicId, lane);
    }
    ++lane->queued;
    if (lane->busy) {
        // The job before hands the lane over directly (busy stays true), so nothing can slip in
        // between two waiting jobs.
        co_await Turn { lane.get() };
    }
    lane->busy = true;

    std::exception_ptr failure;
    try {
        auto task = job();
        job = nullptr;
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }

    --lane->queued;
    if (lane->waiting.empty()) {
        lane->busy = false;
        // Only an idle lane is dropped; one that was replaced meanwhile stays.
        if (m_lanes.value(comicId) == lane)
            m_lanes.remove(comicId);
    } else {
        const std::coroutine_handle<> next = lane->waiting.front();
        lane->waiting.pop_front();
        next.resume();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace morvi
