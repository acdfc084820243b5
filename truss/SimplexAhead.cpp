#include "truss/SimplexAhead.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#include "truss/Simplex.h"

namespace kelo {

namespace {

// A running digest of arrays, word by word; equal arrays give equal digests.
class Digest {
public:
    template <class T>
    void add(const T* data, std::size_t count) {
        mix(count);
        const std::size_t bytes = count * sizeof(T);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
        std::size_t k = 0;
        for (; k + 8 <= bytes; k += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + k, 8);
            mix(word);
        }
        if (k < bytes) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + k, bytes - k);
            mix(word);
        }
    }
    std::uint64_t value() const { return h_; }

private:
    void mix(std::uint64_t word) {
        h_ = (h_ ^ word) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

template <class T>
const T* data(const std::vector<T>& v) {
    return v.data();
}
template <class T>
const T* data(const Vector<T>& v) {
    return v.data_;
}
template <class T>
std::size_t count(const std::vector<T>& v) {
    return v.size();
}
template <class T>
std::size_t count(const Vector<T>& v) {
    return static_cast<std::size_t>(v.size());
}

// Bit for bit, so that a zero of either sign, or a NaN, counts as itself.
template <class A, class B>
bool same(const A& a, const B& b) {
    const std::size_t n = count(a);
    if (n != count(b)) return false;
    return n == 0 || std::memcmp(data(a), data(b), n * sizeof(*data(a))) == 0;
}

// The digest of everything the gateway reads.
std::uint64_t fingerprint(const Simplex& lp) {
    Digest d;
    d.add(lp.matrixValues_.data_, count(lp.matrixValues_));
    d.add(lp.matrixRows_.data_, count(lp.matrixRows_));
    d.add(lp.matrixColumns_.data_, count(lp.matrixColumns_));
    d.add(lp.rowLower_.data_, count(lp.rowLower_));
    d.add(lp.rowUpper_.data_, count(lp.rowUpper_));
    d.add(lp.rowTypes_.data_, count(lp.rowTypes_));
    d.add(lp.columnLower_.data_, count(lp.columnLower_));
    d.add(lp.columnUpper_.data_, count(lp.columnUpper_));
    d.add(lp.costs_[0].data_, count(lp.costs_[0]));
    return d.value();
}

std::uint64_t fingerprint(const LinearProgramme& p) {
    Digest d;
    d.add(p.values.data(), p.values.size());
    d.add(p.entryRows.data(), p.entryRows.size());
    d.add(p.entryColumns.data(), p.entryColumns.size());
    d.add(p.rowLower.data(), p.rowLower.size());
    d.add(p.rowUpper.data(), p.rowUpper.size());
    d.add(p.rowTypes.data(), p.rowTypes.size());
    d.add(p.columnLower.data(), p.columnLower.size());
    d.add(p.columnUpper.data(), p.columnUpper.size());
    d.add(p.costs.data(), p.costs.size());
    return d.value();
}

// The holder holds the programme, costs apart.
bool sameProgramme(const Simplex& lp, const LinearProgramme& p) {
    return same(p.values, lp.matrixValues_) && same(p.entryRows, lp.matrixRows_) &&
           same(p.entryColumns, lp.matrixColumns_) && same(p.rowLower, lp.rowLower_) &&
           same(p.rowUpper, lp.rowUpper_) && same(p.rowTypes, lp.rowTypes_) &&
           same(p.columnLower, lp.columnLower_) && same(p.columnUpper, lp.columnUpper_);
}

// The processors this process may run on.
int processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

void give(const LinearSolution& s, Simplex& lp) {
    lp.error_ = s.failed;
    lp.objective_ = s.objective;
    const int n = std::min(lp.solution_.size(), static_cast<int>(s.primal.size()));
    const int m = std::min(lp.duals_.size(), static_cast<int>(s.duals.size()));
    for (int j = 0; j < n; ++j) lp.solution_[j] = s.primal[static_cast<std::size_t>(j)];
    for (int i = 0; i < m; ++i) lp.duals_[i] = s.duals[static_cast<std::size_t>(i)];
}

}  // namespace

SimplexAhead::SimplexAhead(int workers) : workerCount_(workers) {
    if (workerCount_ < 0) workerCount_ = preset_;
    if (workerCount_ < 0) {
        // One processor stays with the caller. The candidate loop takes a solution about every quarter of a
        // solve's time: four workers keep ahead of it, and more would mostly add processor time.
        workerCount_ = std::clamp(processors() - 1, 0, 4);
    }
}

SimplexAhead::~SimplexAhead() {
    clear();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queue_.notify_all();
    for (auto& w : workers_) w->thread.join();
}

void SimplexAhead::abandonRunning() {
    for (auto& held : entries_)
        if (held.second && held.second->state == 1) held.second->abandoned = true;
}

void SimplexAhead::clear() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_.clear();
        // Nobody will read what is under way: it stops at its next report.
        abandonRunning();
        // A host with a pulse gets it while the solves under way end.
        while (!solved_.wait_for(lock, std::chrono::milliseconds(50), [this] { return running_ == 0; })) {
            lock.unlock();
            Numerical::pulse();
            lock.lock();
        }
    }
    taken_ = nullptr;
    byDigest_.clear();
    entries_.clear();
    added_ = 0;
}

int SimplexAhead::add(Task task, long order) {
    // Registered in full or not at all, should an allocation fail on the way.
    auto entry = std::make_unique<Entry>();
    entry->task = std::move(task);
    Entry* e = entry.get();
    const int id = added_;
    e->digest = fingerprint(e->task.programme);
    const auto slot = entries_.emplace(id, nullptr).first;
    std::unordered_multimap<std::uint64_t, Entry*>::iterator digest;
    try {
        digest = byDigest_.emplace(e->digest, e);
    } catch (...) {
        entries_.erase(slot);
        throw;
    }
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        e->order = order;
        e->queued = waiting_.emplace(order, e);
    } catch (...) {
        byDigest_.erase(digest);
        entries_.erase(slot);
        throw;
    }
    slot->second = std::move(entry);
    ++added_;
    startWorker();
    queue_.notify_one();
    return id;
}

void SimplexAhead::forget(int id) {
    const auto found = entries_.find(id);
    if (found == entries_.end()) return;
    Entry* entry = found->second.get();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (entry->state == 0) {
            waiting_.erase(entry->queued);
        } else {
            entry->abandoned = true;
            solved_.wait(lock, [entry] { return entry->state == 2; });
        }
    }
    const auto range = byDigest_.equal_range(entry->digest);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == entry) {
            byDigest_.erase(it);
            break;
        }
    if (taken_ == entry) taken_ = nullptr;
    entries_.erase(found);
}

void SimplexAhead::startWorker() {
    std::unique_ptr<Worker> ended;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A worker that left after an idle spell has nothing left to do but end: it is joined below.
        for (std::size_t k = 0; k < workers_.size(); ++k)
            if (workers_[k]->gone) {
                ended = std::move(workers_[k]);
                workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
        if (static_cast<int>(workers_.size()) < workerCount_) {
            try {
                auto worker = std::make_unique<Worker>();
                Worker* w = worker.get();
                workers_.reserve(workers_.size() + 1);
                worker->thread = std::thread([this, w] { work(*w); });
                workers_.push_back(std::move(worker));
            } catch (...) {
                // No thread to be had: the programme waits to be solved when it is taken.
            }
        }
    }
    if (ended) ended->thread.join();
}

void SimplexAhead::work(Worker& me) {
    // A solve that nobody wants any more stops at its next report.
    Entry* solving = nullptr;
    Numerical::abandon_ = [&solving] { return solving && solving->abandoned.load(std::memory_order_relaxed); };
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A worker idle for a second leaves (the run has ended, or is in a long geometry pass).
        if (!queue_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_ || !waiting_.empty(); }))
            break;
        if (stopping_) break;
        Entry* entry = waiting_.begin()->second;
        waiting_.erase(waiting_.begin());
        entry->state = 1;
        ++running_;
        solving = entry;
        lock.unlock();
        solve(*entry);
        lock.lock();
        solving = nullptr;
        entry->state = 2;
        --running_;
        solved_.notify_all();
    }
    me.gone = true;
    lock.unlock();
    Numerical::abandon_ = nullptr;
    Numerical::releaseThread();
}

bool SimplexAhead::solve(Entry& entry) {
    try {
        const Task& t = entry.task;
        if (!t.growFrom.empty()) {
            entry.second = LinearSolution{};
            Numerical::simplexGrowing(t.programme, t.growFrom, t.step, entry.first);
        } else {
            Numerical::simplex(t.programme, t.again, entry.first, entry.second, t.againWhen);
        }
    } catch (const Numerical::Abandoned&) {
        entry.broken = true;
        return false;
    } catch (...) {
        // Out of memory, most likely: the holder solves the programme itself and meets the trouble there.
        entry.broken = true;
    }
    return true;
}

bool SimplexAhead::solved(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.at(id)->state == 2;
}

SimplexAhead::Entry* SimplexAhead::find(const Simplex& lp) const {
    if (byDigest_.empty()) return nullptr;
    const auto range = byDigest_.equal_range(fingerprint(lp));
    for (auto it = range.first; it != range.second; ++it) {
        Entry* entry = it->second;
        if (sameProgramme(lp, entry->task.programme) && same(entry->task.programme.costs, lp.costs_[0]))
            return entry;
    }
    return nullptr;
}

bool SimplexAhead::take(Simplex& lp) {
    taken_ = nullptr;
    Entry* entry = find(lp);
    if (!entry) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    // Not started: it is solved here, as it would have been without this class. Being solved by a worker: the
    // waiting ones that come next are solved here meanwhile, since they will be asked for soon.
    while (entry->state != 2) {
        Entry* next = entry->state == 0 ? entry : waiting_.empty() ? nullptr : waiting_.begin()->second;
        if (!next) {
            // A host with a pulse gets it while a worker solves the programme; work abandoned stops waiting.
            if (solved_.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout) {
                lock.unlock();
                Numerical::pulse();
                if (Numerical::abandoned()) throw Numerical::Abandoned();
                lock.lock();
            }
            continue;
        }
        waiting_.erase(next->queued);
        next->state = 1;
        lock.unlock();
        const bool finished = solve(*next);
        lock.lock();
        if (!finished) {
            // Left unfinished here: it waits to be solved again, as before (or, should there be no room to queue
            // it, it is a programme without a solution, which the holder solves itself).
            try {
                next->queued = waiting_.emplace(next->order, next);
                next->broken = false;
                next->state = 0;
            } catch (...) {
                next->state = 2;
                solved_.notify_all();
            }
            throw Numerical::Abandoned();
        }
        next->state = 2;
        solved_.notify_all();
    }
    lock.unlock();
    if (entry->broken) return false;
    give(entry->first, lp);
    taken_ = entry;
    return true;
}

bool SimplexAhead::takeAgain(Simplex& lp) {
    Entry* entry = taken_;
    // A second pass added as a programme of its own is taken as any other.
    if (entry && entry->task.again.empty()) return take(lp);
    if (!entry || entry->first.failed || entry->task.again.empty() || entry->second.primal.empty()) return false;
    if (!sameProgramme(lp, entry->task.programme) || !same(entry->task.again, lp.costs_[0])) return false;
    give(entry->second, lp);
    return true;
}

bool SimplexAhead::usable(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry& entry = *entries_.at(id);
    return entry.state == 2 && !entry.broken;
}

}  // namespace kelo
