// A site with a recorder model, answered recorder by recorder: every
// recorder keeps only its own cameras' recordings on its own disks, so its
// storage, its retention factor and its bitrates are its own, and the
// site's figures are their sums and the smallest of their factors.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "plan/ask.h"
#include "plan/plan.h"
#include "plan/project.h"
#include "plan/result.h"

namespace dravelin::plan {

// The storage one recorder's bays hold: the site's planned storage `site`
// (Plan::storage), with the recorder model's bays (the site's
// bays_per_recorder when the model names none) and its own hot spares.
Storage RecorderStorage(const Storage& site, const Recorder& recorder);

// Places `disks` disks (hot spares included) into recorders that need
// `needs` bytes each (more than 0), of `storage` (RecorderStorage: its bays
// cap each recorder, its hot spares are each recorder's). The rule: every
// recorder first gets the fewest disks that make one array with its hot
// spares; then, step by step, the recorder whose usable storage over its
// need is the smallest (the first of equals) gets the fewest more disks
// that raise what it holds, as long as they fit its bays and the disks
// left; so what each recorder holds follows its need as closely as the
// arrays' steps allow, and the smallest factor is as large as the steps
// make it. Disks that raise no recorder's storage go unused into the
// recorders with the smallest factor and a free bay. Each recorder's
// layout is LayoutForDisks of its count.
// Errors: fewer disks than every recorder's first array and spares, or
// more than the recorders' bays hold (the message names both figures).
Expected<std::vector<Layout>> PlaceDisks(const Storage& storage, const std::vector<double>& needs,
                                         std::int64_t disks);

// The cameras to recorders (AssignCameras) at the answer's targets, each
// recorder of `storage` (RecorderStorage): `plan` has its streams at their
// planned rates and retentions and its groups' sums (before any scaling or
// measuring); the site's hot spares on the shelf are plan.storage's. Fills
// plan.recorders with
// each recorder's shares, cameras, rates, need at the targets (need_bytes)
// and network load. Errors: as AssignCameras; bays that hold no array;
// live viewing that fills a recorder's network interface.
std::optional<Error> AssignRecorders(const Project& project, const Storage& storage, Plan& plan);

// Each recorder's storage and its own answer, after AssignRecorders on the
// same `storage` (RecorderStorage) (and, for check, after the streams are
// set to the measured rates). Its storage, of `storage`'s disks:
// the layout that size recommends for its need at the targets, unless
// `choice` gives a number of disks (placed by PlaceDisks in proportion to
// the needs at the targets) or a usable size (shared in proportion to the
// same needs, each share held by the fewest disks in its bays), or, with
// neither and a question other than size, the project states each
// recorder's disks (recorder.disks, one count for each recorder). Its answer
// to plan.question, over its need at the streams' current rates: size, its
// usable over its need; time and check, its cameras' retentions times that
// factor; bitrate, their video bitrates times the factor that fills its
// usable (audio as given). A stream of a group split across recorders keeps
// the smallest of its parts' retentions (bitrate: the smallest bitrate);
// its bytes and rates are the sums of its parts'. Fills each recorder's
// layout, usable, need, factor and figures at the answer; plan.layout (the
// recorders' sum), capacity_bytes, needed_bytes, factor (size: the site's
// capacity over its need; else the smallest recorder's, named by
// Recorders::factor_recorder) and the streams' results. Errors: as
// PlaceDisks; recorder.disks for another number of recorders, or a count
// that holds no array with the hot spares; a recorder's share of a usable size more than its bays
// hold; a recorder whose audio alone fills its storage (bitrate); a recorder's layout out of range.
std::optional<Error> AnswerByRecorder(const Project& project, const Storage& storage,
                                      const StorageChoice& choice, Plan& plan);

// The sum of `layouts`: counts and bytes added; the sizes of the arrays
// kept when they are at most two sizes one unit apart, else
// disks_per_array, larger_arrays and larger_array_disks are 0 (the
// recorders' own layouts tell them).
Layout SumOfLayouts(const std::vector<Layout>& layouts, std::int64_t unit_disks);

}  // namespace dravelin::plan
