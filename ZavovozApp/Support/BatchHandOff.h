#pragma once
// Batches filled on one thread and used on another, through a fixed set of them: the filler
// takes a free batch, fills it and hands it on; the user takes each in the order handed on and
// gives it back once done with it, so neither waits on the other while a batch is free and
// nothing grows past the set. Either side may end early: the user stops the filler (whose
// takeFree() then gives none), the filler finishes with a failure that the user's takeReady()
// throws once the batches before it are used.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

namespace zavovoz {

template <typename Batch> class BatchHandOff {
public:
    explicit BatchHandOff(size_t batches)
        : m_batches(batches)
    {
        for (Batch& batch : m_batches)
            m_free.push_back(&batch);
    }
    BatchHandOff(const BatchHandOff&) = delete;
    BatchHandOff& operator=(const BatchHandOff&) = delete;

    // The filler's side. A free batch, waited for; none once the user stopped.
    Batch* takeFree()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || !m_free.empty(); });
        if (m_stopped)
            return nullptr;
        Batch* batch = m_free.front();
        m_free.pop_front();
        return batch;
    }
    void handOn(Batch* batch)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ready.push_back(batch);
        }
        m_changed.notify_all();
    }
    // Nothing more comes; with a failure, the user hears of it after the batches before it.
    void finish(std::exception_ptr failure = nullptr)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
            m_failure = std::move(failure);
        }
        m_changed.notify_all();
    }

    // The user's side. The next batch handed on, waited for; none once the filler finished
    // and every batch was taken.
    Batch* takeReady()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_finished || !m_ready.empty(); });
        if (m_ready.empty()) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            return nullptr;
        }
        Batch* batch = m_ready.front();
        m_ready.pop_front();
        return batch;
    }
    void giveBack(Batch* batch)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_free.push_back(batch);
        }
        m_changed.notify_all();
    }
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }

private:
    std::vector<Batch> m_batches;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch*> m_free;
    std::deque<Batch*> m_ready;
    std::exception_ptr m_failure;
    bool m_stopped = false;
    bool m_finished = false;
};

} // namespace zavovoz
