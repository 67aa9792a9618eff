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

// Fills plan's links, workload, risk, cost and warnings from `project`'s
// network and cost and the answer already in `plan` (its groups' rates and
// retention, its layout and, with a recorder model, its recorders and
// theirs), on the storage the answer was planned on (plan.storage; never
// project.storage, which lacks a recorder model's bays). Workload and risk
// are each storage's own: each recorder's with a recorder model, a hot
// spare covering failures in the arrays of its own storage (its recorder's,
// or with bays but no recorder model the recorder it sits in). The cost
// counts the disks of plan.layout and the site's spares on the shelf.
std::optional<Error> AddPath(const Project& project, Plan& plan);

}  // namespace dravelin::plan
