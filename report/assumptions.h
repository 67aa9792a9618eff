// What an answer assumes, as one list of facts that every report states:
// each fact with its figures said two ways, built in one place. The text
// and JSON reports write each fact's `text`; the HTML report writes its
// `plain` words and lists the sources they cite.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plan/plan.h"

namespace dravelin::report {

// Which fact an assumption states.
enum class Fact {
  kRecording,            // how a day's recording is counted
  kIngress,              // the average and the peak ingress
  kDisks,                // the disk size, the usable capacity, the reserve and fill
  kStreamBitrate,        // one stream's estimated or spread bitrate
  kMeasuredDays,         // the forecast from recordings
  kConfidence,           // the confidence the estimates are planned at
  kAudioKept,            // bitrate: audio stays as given
  kStorageFromSizePlan,  // check: the disks the size question recommends
  kRecorders,            // how cameras go to recorders
  kRecorderStorage,      // how each recorder's disks are found
  kLinks,                // the links' load limit
  kWorkload,             // the disks' yearly workload
  kRisk,                 // the failure, read error and rebuild figures
  kCost,                 // what the cost counts
  kMeasuredHours,        // check: the bytes measured over hours
};

// Where a figure of the plain words comes from.
enum class Source {
  kEstimate,     // the bitrate estimates' published models
  kFailureRate,  // the default annualised failure rate
  kReadErrors,   // the default unrecoverable read error rate
  kRiskModel,    // the chance of losing recordings
  kLinkRule,     // the default load limit of links
};

// The words of `source` in a list of sources.
std::string SourceText(Source source);

// A run of plain words, followed by a citation of `cite` where it has one.
struct Words {
  std::string text;
  std::optional<Source> cite;
};

// One fact the answer rests on: `text` with the figures to 6 significant
// digits (Sig6) and the formulas named, for readers who check the figures;
// `plain` in the words a customer reads, figures to 3 significant figures
// (Sig3), its sources cited. Both say the same fact of the same figures.
struct Assumption {
  Fact fact;
  std::string text;
  std::vector<Words> plain;
};

// The facts `plan` rests on, in the order the reports state them. Only
// this list decides which facts a report states.
std::vector<Assumption> Assumptions(const plan::Plan& plan);

// How an estimate's values were found, with its model's formulas and
// assumptions named.
std::string EstimateBasis(const plan::Estimate& estimate);

// Whether a hot spare starts the rebuild of a failed disk at once in any
// array of the plan's risk.
bool SpareStartsRebuilds(const plan::Plan& plan);

}  // namespace dravelin::report
