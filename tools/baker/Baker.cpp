/*
 * Clears the caller's summary, then runs the bake on a temporary BakeRun.
 */
#include "Baker.h"

#include "BakeRun.h"

namespace baker {

bool Bake(const BakeOptions& options, BakeSummary* summary, std::ostream& out, std::ostream& err) {
    *summary = BakeSummary{};
    return BakeRun(options, summary, out, err).Run();
}

}  // namespace baker
