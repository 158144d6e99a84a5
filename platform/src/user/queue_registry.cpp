/*
 * Keeps one process-wide map from thread id to message queue behind a mutex and hands out shared
 * pointers, so a queue found here stays alive even if its thread is unregistered meanwhile. The
 * map is allocated once and not freed, so threads still running at process exit can use it.
 */
#include "user/queue_registry.h"

#include <mutex>
#include <unordered_map>

namespace ce::user {

namespace {

struct QueueRegistry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

QueueRegistry& Registry() {
    static QueueRegistry* registry = new QueueRegistry;
    return *registry;
}

} // namespace

void RegisterQueue(std::shared_ptr<ThreadQueue> queue) {
    QueueRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    // Read before the move below empties queue. A second registration under the same id replaces
    // the first.
    DWORD threadId = queue->ThreadId();
    registry.queues[threadId] = std::move(queue);
}

void UnregisterQueue(DWORD threadId) {
    QueueRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    registry.queues.erase(threadId);
}

// Copies the pointers, so the caller can walk the result without holding the registry's mutex.
std::vector<std::shared_ptr<ThreadQueue>> AllQueues() {
    QueueRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    std::vector<std::shared_ptr<ThreadQueue>> all;
    for (const auto& [id, queue] : registry.queues) all.push_back(queue);
    return all;
}

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
    QueueRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.mutex);
    auto it = registry.queues.find(threadId);
    return it == registry.queues.end() ? nullptr : it->second;
}

} // namespace ce::user
