#pragma once
// Lets go of many held objects a slice at a time from the event loop, after the work that replaced
// them. A list of a hundred thousand visitors takes tens of milliseconds to free; freed where it
// is replaced, that time would stand between the frame that replaced it and its answer, and
// between the next frames and theirs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <utility>
#include <vector>

template<typename T> class ReleaseInSlices
{
public:
    // done runs each time everything handed over has gone.
    explicit ReleaseInSlices(std::function<void()> done = {})
        : m_done(std::move(done))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { slice(); });
    }
    ReleaseInSlices(const ReleaseInSlices &) = delete;
    ReleaseInSlices &operator=(const ReleaseInSlices &) = delete;

    // Takes the items from gone on over (those before it have gone already); they go after those
    // handed over before. Without an event loop in this thread to run the slices they go at once.
    void Add(std::vector<T> items, size_t gone = 0)
    {
        if (gone >= items.size())
            return;
        if (m_next == m_items.size()) {
            m_items = std::move(items);
            m_next = gone;
        } else {
            m_items.reserve(m_items.size() + items.size() - gone);
            for (size_t i = gone; i < items.size(); ++i)
                m_items.push_back(std::move(items[i]));
        }
        if (!QCoreApplication::instance() || QThread::currentThread() != m_timer.thread()) {
            ReleaseAll();
            return;
        }
        if (!m_timer.isActive())
            m_timer.start();
    }

    // Lets go of everything still held.
    void ReleaseAll()
    {
        while (m_next < m_items.size())
            m_items[m_next++] = T();
        finish();
    }

    size_t Pending() const { return m_items.size() - m_next; }

private:
    // About a millisecond's worth: other events wait at most that long behind a slice.
    static constexpr qint64 kSliceNs = 1000000;
    static constexpr size_t kBetweenLooks = 64;

    void slice()
    {
        QElapsedTimer spent;
        spent.start();
        while (m_next < m_items.size()) {
            const size_t end = std::min(m_items.size(), m_next + kBetweenLooks);
            while (m_next < end)
                m_items[m_next++] = T();
            if (spent.nsecsElapsed() >= kSliceNs)
                break;
        }
        if (m_next < m_items.size())
            m_timer.start();
        else
            finish();
    }

    void finish()
    {
        if (m_items.empty() && m_next == 0)
            return;
        m_timer.stop();
        std::vector<T>().swap(m_items);
        m_next = 0;
        if (m_done)
            m_done();
    }

    std::vector<T> m_items;
    size_t m_next = 0; // the items before it have gone (moved-from)
    QTimer m_timer;
    std::function<void()> m_done;
};
