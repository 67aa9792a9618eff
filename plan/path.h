// The rest of the path from camera to disk, after a question is answered:
// the recorders and what each records, the links and their load, what
// each disk writes and reads a year, the risk of losing recordings, and
// the cost. Numbers and facts only; the reports put them in words.
#pragma once

#include <optional>

#include "plan/plan.h"
#include "plan/project.h"
#include "plan/result.h"

namespace dravelin::plan {

// Fills plan.recorders, links, workload, risk, cost and warnings from
// `project` and the answer already in `plan` (its groups' rates and
// retention, its layout). Errors: a recorder model too small for one camera
// of a group, bays that hold no array, live viewing that fills a recorder's
// network interface.
std::optional<Error> AddPath(const Project& project, Plan& plan);

}  // namespace dravelin::plan
