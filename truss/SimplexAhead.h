#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "truss/Numerical.h"

namespace kelo {

class Simplex;

// Linear programmes solved ahead of need on worker threads. The candidate loop of the topology step solves one
// programme per candidate, from scratch, and waits for each in turn; laid out before the loop and handed here,
// they are solved while the loop works, and the loop finds each solution ready. A solution is handed out only
// to a holder whose programme equals the one solved bit for bit, and GLPK computes the same bits on any thread,
// so what the loop reads is exactly what solving in turn would have given it.
//
// A programme may come with a second set of costs: those of the perturbed pass that follows a plain pass on the
// same programme. That pass is a programme of its own, solved from the start as the holder solves it.
class SimplexAhead {
public:
    struct Task {
        LinearProgramme programme;
        std::vector<double> again;   // costs of the second solve; empty for none
        // Whether the second solve is wanted after the first one's solution; empty: always. Called on a worker.
        std::function<bool(const LinearSolution&)> againWhen;
        // With rows flagged here, the programme is solved as Numerical::simplexGrowing grows it from them, `step`
        // rows at most a round (no second solve then).
        std::vector<char> growFrom;
        std::size_t step = 0;
    };

    // workers < 0: preset_ when that is set, else as many as suit the machine. With none, nothing is solved
    // ahead: a programme added is solved when it is taken.
    explicit SimplexAhead(int workers = -1);
    // Drops the programmes not started, abandons those under way and ends the workers.
    ~SimplexAhead();
    SimplexAhead(const SimplexAhead&) = delete;
    SimplexAhead& operator=(const SimplexAhead&) = delete;

    int workers() const { return workerCount_; }

    // The worker count of every SimplexAhead made without one, when not negative (a test seam: the tests
    // run with workers whatever the machine).
    static inline int preset_ = -1;

    // Forgets every programme: those not started are dropped, those under way abandoned (their solves stop at
    // their next report, which is waited for).
    void clear();
    // Has a programme solved ahead; the workers take the lowest order first. The result numbers it for the
    // questions below (0, 1, ... after each clear).
    int add(Task task, long order);
    // Programme `id` has been solved (whether or not that succeeded).
    bool solved(int id);
    // Programme `id` has been solved and its solutions may be read.
    bool usable(int id);
    const LinearSolution& first(int id) const { return entries_.at(id)->first; }
    const LinearSolution& second(int id) const { return entries_.at(id)->second; }
    // Forgets programme `id` and its solutions (its solve abandoned when under way); the memory it took is free
    // again. Its number is not asked about afterwards.
    void forget(int id);
    // The programmes held, forgotten ones apart.
    std::size_t held() const { return entries_.size(); }

    // When a programme held equals the holder's, costs included, its solution goes into the holder's error_,
    // objective_, solution_ and duals_ and true is returned; the solution may first be waited for, or be
    // computed here when no worker has started on it. The programme is remembered for takeAgain. When the
    // calling thread's work is abandoned (Numerical::abandon_) meanwhile, the wait ends, or the solve here
    // stops, and Numerical::Abandoned is thrown; what is held stays usable.
    bool take(Simplex& lp);
    // The same for the second solve of the programme taken last: true when the holder still holds that
    // programme, with the second costs, and the second solve was wanted. False leaves the holder as it was.
    // When the programme taken last came without second costs, its second pass may have been added as a
    // programme of its own: it is taken as take() would.
    bool takeAgain(Simplex& lp);

private:
    struct Entry {
        Task task;
        LinearSolution first, second;
        int state = 0;         // 0 waiting, 1 being solved, 2 solved (guarded by mutex_)
        bool broken = false;   // the solve ended in an exception: no solution to hand out
        std::atomic<bool> abandoned{false};   // nobody wants it any more: its solve may stop
        long order = 0;                                 // the order it was added with
        std::multimap<long, Entry*>::iterator queued;   // place in waiting_ while waiting
        std::uint64_t digest = 0;                       // its key in byDigest_
    };

    struct Worker {
        std::thread thread;
        bool gone = false;   // it has left its loop (guarded by mutex_)
    };

    // Starts a worker while fewer than workerCount_ are there.
    void startWorker();
    // A worker: solves the waiting programmes, lowest order first; it ends when none has come for a while.
    void work(Worker& me);
    // False when the calling thread's work was abandoned during the solve (the entry is then broken).
    bool solve(Entry& entry);
    // Marks the entries being solved as abandoned (with mutex_ held).
    void abandonRunning();
    Entry* find(const Simplex& lp) const;

    int workerCount_;
    std::unordered_map<int, std::unique_ptr<Entry>> entries_;   // by number; read by the caller's thread only
    int added_ = 0;                                              // programmes added since the last clear
    std::unordered_multimap<std::uint64_t, Entry*> byDigest_;   // read by the caller's thread only
    Entry* taken_ = nullptr;

    std::mutex mutex_;
    std::condition_variable queue_;    // a programme waits, or the workers must end
    std::condition_variable solved_;   // a solve ended
    std::multimap<long, Entry*> waiting_;
    int running_ = 0;                      // solves under way on workers
    std::vector<std::unique_ptr<Worker>> workers_;   // started and not yet joined
    bool stopping_ = false;                // the workers must end
};

}  // namespace kelo
