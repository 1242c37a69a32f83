#pragma once
// A pool of worker threads sized to the machine, for independent pieces of
// work (checking or shrinking a list of files, decoding the photos of a page).
//
// ParallelFor hands out the indices of a list one at a time to the pool and
// to the calling thread, which works along and returns when every index is
// done. Calls may nest and may come from several threads at once: a caller
// never waits for a worker that has not started, so a busy pool only means
// that the caller does more of the work itself.
//
// The workers are started on first use and stopped at the end of the program
// (ShutDownWorkers): a posted task still running then is asked to stop
// (TaskStopping) and joined, so that the program's end waits for no long
// decode.
#include <atomic>
#include <functional>
#include <vector>

namespace ac {

// Threads that work on one ParallelFor: the pool's workers plus the caller
// (the number of cores, at least 1, or less after SetWorkerLimit).
unsigned WorkerCount();
// Lets at most n threads (0: one per core) work on a ParallelFor from now on,
// for a machine that must keep cores free for other work.
void SetWorkerLimit(unsigned n);

// How soon the pool's workers take a call's indices. Urgent work is what
// someone waits for now (the photos of the page about to be shown): a
// worker busy with a normal call takes it between two of that call's
// indices, and an idle worker takes it before any normal call. Prompt work
// goes before urgent work and is also taken by a posted task between two
// of its steps (YieldToPromptWork): short computation that holds scarce
// memory until it ends (a print-size page being encoded) and whose fn
// never waits for other work of the pool, or for anything a task may hold.
enum class WorkPriority { kNormal, kUrgent, kPrompt };

// Runs fn(i) for every i in [0, count) on at most `threads` threads (0: on
// WorkerCount() threads; 1: on the caller alone, in order). fn must not throw.
void ParallelFor(int count, const std::function<void(int)>& fn, unsigned threads = 0,
                 WorkPriority priority = WorkPriority::kNormal);

// Runs task once on one of the pool's workers, after the ParallelFor calls
// that wait for a worker (someone waits for those now; a task is work
// ahead), and returns at once (on the caller, before returning, when the pool
// has no worker). A task still waiting when the program ends is not run, so
// it must not be what something waits for at exit. task must not throw.
void PostTask(std::function<void()> task);

// Runs task once on a thread that takes no ParallelFor call's indices (one
// of the pool's threads for such tasks, started when none is free, at most
// one a core), and returns at once (on the caller, before returning, when
// the pool has no worker). For work that a call's fn may come to wait for
// (a picture record a page's drawing on the pool waits for): posted behind
// the calls (PostTask), it would wait for a worker while every worker
// waits for it. Like a posted task it is asked to stop at the end of the
// program (TaskStopping) and is not run when it waits for a thread then.
// task must not throw and must not wait for a call's indices.
void PostAwaitedTask(std::function<void()> task);

// Called by a long posted task between two of its steps (a photo's decoding
// between rows): works on the prompt calls waiting for a worker first.
// Anywhere else it does nothing.
void YieldToPromptWork();

// Stops the pool's workers: a posted task still running is asked to stop
// (TaskStopping turns true on its thread) and every worker is joined once
// its batch ends; tasks still waiting are not run. From then on work runs on
// its caller alone. Called at the end of the program, before its static
// objects go (the pool's own end calls it too); calling it again does
// nothing.
void ShutDownWorkers();

// True on a posted task's thread once the workers are being stopped: a long
// task (a picture's decode) checks it between two of its steps, as it checks
// its deadline, and ends at once, its work not done. False anywhere else.
bool TaskStopping();

// Judges every index with judge(i) through ParallelFor. (*verdicts)[i] holds
// the verdict of index i when verdicts is given. Once *stop is set, the
// indices not yet started are judged false without calling judge. True when
// every verdict is true.
bool ParallelAll(int count, const std::function<bool(int)>& judge, std::vector<bool>* verdicts = nullptr,
                 unsigned threads = 0, const std::atomic<bool>* stop = nullptr);

}  // namespace ac
