#pragma once

#include "Concurrency/MainExecutor.h"
#include "Dependencies/DependencyValues.h"

#include <type_traits>
#include <utility>

namespace navorel {

// Runs `body` on the main executor and answers its result, blocking the
// caller meanwhile; on the main thread it runs inline without a hop.
template <class F>
auto executeOnMainThread(F&& body) -> std::invoke_result_t<F&> {
    return dependency<MainExecutorKey>()->postAndWait(std::forward<F>(body));
}

} // namespace navorel
