// At most a few requests computing at once, the others waiting their turn
// in arrival order.  The HTTP library gives each open connection a thread
// of its own; were all of them to predict at once, each answer would take
// as long as the processors take to go round them all.  With as many
// computing as there are processors, an answer takes its own time plus
// its wait in the queue.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

namespace ebbon_server {

class Admission {
public:
    explicit Admission(int slots) : free_(slots) {}

    // Waits for a slot, in arrival order.
    void enter() {
        std::unique_lock lock(mutex_);
        if (free_ > 0 && waiting_.empty()) {
            --free_;
            return;
        }
        Waiter w;
        waiting_.push_back(&w);
        w.turn.wait(lock, [&w] { return w.admitted; });
    }
    // Gives the slot to the first waiting, if any.
    void leave() {
        const std::lock_guard lock(mutex_);
        if (waiting_.empty()) {
            ++free_;
            return;
        }
        Waiter* w = waiting_.front();
        waiting_.pop_front();
        w->admitted = true;
        w->turn.notify_one();
    }

    // A slot held for a scope.
    class Slot {
    public:
        explicit Slot(Admission& a) : a_(a) { a_.enter(); }
        ~Slot() { a_.leave(); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        Admission& a_;
    };

private:
    struct Waiter {
        std::condition_variable turn;
        bool admitted = false;
    };
    std::mutex mutex_;
    int free_;
    std::deque<Waiter*> waiting_;
};

}  // namespace ebbon_server
