/*
 * Keeps one RunContext for the process, built on the first call.
 */
#include "engine/core/RunContext.h"

namespace engine {

RunContext& RunContext::Current() {
    static RunContext context;
    return context;
}

}  // namespace engine
