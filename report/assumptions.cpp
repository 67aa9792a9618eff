/*
 * Words the assumptions behind a plan, each as a Fact with two versions: `text`, one string with
 * figures mostly through Sig6, and `plain`, a list of pieces with figures mostly through Sig3,
 * where a piece may end in a cited Source. Assumptions() goes through the plan in a fixed order
 * and adds a fact only when the plan has the part it speaks of; the fact builders rely on that and
 * read optional parts without checking again. They build `plain` with Say and Cite in reading
 * order, since a cite closes the piece before it. SourceText gives the full wording of a cited
 * source, and EstimateBasis the formula behind one stream's estimate.
 */
#include "report/assumptions.h"

#include <string>
#include <string_view>

#include "plan/estimate.h"
#include "plan/forecast.h"
#include "plan/names.h"
#include "report/model.h"

namespace dravelin::report {

using namespace plan;

namespace {

// Appends `words` to `plain`.
void Say(std::vector<Words>& plain, std::string_view words) {
  // Words join the last piece until it has a cite; after that they start a new one. Say "A", Cite
  // s, Say "." gives two pieces: "A" with s, and "." with none.
  if (plain.empty() || plain.back().cite) {
    plain.push_back({});
  }
  plain.back().text += words;
}

// Cites `source` after the words said so far.
void Cite(std::vector<Words>& plain, Source source) {
  // A piece holds one cite, so a second cite in a row, or one before any words, gets a piece with
  // empty text instead of replacing the first.
  if (plain.empty() || plain.back().cite) {
    plain.push_back({});
  }
  plain.back().cite = source;
}

// A fact said alike to every reader.
Assumption SaidAlike(Fact fact, std::string text) {
  // `text` is copied here because Say still needs it on the next line.
  Assumption a{fact, text, {}};
  Say(a.plain, text);
  return a;
}

// "(140 MP + 19) fps^0.6": OpenCV's fit of a codec.
std::string FitText(FitCoefficients fit) {
  // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) of "(" + a
  // temporary string when it optimises for a release.
  std::string text = "(";
  text += Sig6(fit.per_megapixel);
  text += " MP + ";
  text += Sig6(fit.offset);
  text += ") fps^";
  text += Sig6(kFitFpsExponent);
  return text;
}

// The wording is fixed and reads nothing from the plan, so it has to cover all three ways of
// recording, whichever the plan uses.
Assumption RecordingFact() {
  Assumption a{Fact::kRecording,
               "Recording: a day is 86400 s at each stream's average rate: continuous all day, a "
               "schedule for its hours, events for their activity share plus pre- and post-record "
               "time per event.",
               {}};
  Say(a.plain,
      "Recording: each stream records at its average bitrate: all day when continuous, for its "
      "hours on a schedule, and on events for the share of the time with activity plus the "
      "seconds kept before and after each event.");
  return a;
}

// Both figures are explained together because they differ only in the share of time counted: a
// camera that records half the day counts in full at the peak and by half in the average.
Assumption IngressFact() {
  Assumption a{Fact::kIngress,
               "Peak ingress: every camera of every stream recording at once; average ingress: the "
               "recorded share of the time.",
               {}};
  Say(a.plain,
      "Bandwidth: the average is what the cameras send over a day; the peak has every camera "
      "recording at once.");
  return a;
}

// Both versions are left without a full stop until the end, so that the optional clauses can be
// appended in the same order to each.
Assumption DisksFact(const Storage& st) {
  // The flag picks only the unit's name; the size is printed as stored, with no conversion between
  // TB and TiB.
  const char* unit = st.disk_binary ? " TiB" : " TB";
  Assumption a{Fact::kDisks,
               "Disks: " + Sig6(st.disk_size) + unit +
                   " as sold; usable capacity is the data disks of each array (parity, mirrors and "
                   "hot spares hold no recordings) less the " +
                   Sig6(st.reserve_percent) + "% reserve",
               {}};
  Say(a.plain, "Disks: " + Sig3(st.disk_size) + unit +
                   " as sold; the usable space is what the data disks of each array hold (parity, "
                   "mirror copies and hot spares hold no recordings)");
  // A reserve of 0 drops the clause from the plain version, while `text` above states the 0% all
  // the same.
  if (st.reserve_percent > 0) {
    Say(a.plain, ", less the " + Sig3(st.reserve_percent) + "% the recorder keeps back");
  }
  if (st.fill_target_percent) {
    a.text += ", filled to " + Sig6(*st.fill_target_percent) + "%";
    Say(a.plain, ", filled to at most " + Sig3(*st.fill_target_percent) + "%");
  }
  a.text += ".";
  Say(a.plain, ".");
  return a;
}

// The estimate of stream `r` or its stated spread, and the bitrate it is
// planned at.
Assumption StreamBitrateFact(const Plan& plan, const StreamResult& r) {
  // Streams are counted from 0 in the plan and from 1 for readers: index 0 of a group "Gate" reads
  // "Gate, stream 1". r.group must be a valid index into plan.groups.
  const std::string stream = plan.groups[r.group].name + ", stream " + std::to_string(r.stream + 1);
  Assumption a{Fact::kStreamBitrate, stream, {}};
  Say(a.plain, stream);
  // "planned at 4759.54 kbps, its 90% confidence bitrate."
  const auto planned_at_confidence = [&plan, &r] {
    // Reads confidence_percent without a check, as the plain twin below does, so both may be
    // called only for a stream planned at a confidence.
    return "planned at " + Sig6(r.video_kbps) + " kbps, its " + Sig6(*plan.confidence_percent) +
           "% confidence bitrate.";
  };
  // "; planned at 4,760 kbps, the bitrate it stays below with 90% chance."
  const auto plain_at_confidence = [&plan, &r] {
    return "; planned at " + Sig3(r.video_kbps) + " kbps, the bitrate it stays below with " +
           Sig3(*plan.confidence_percent) + "% chance.";
  };
  // Without an estimate the caller lets a stream in only when it is planned at a confidence, which
  // here rests on a stated spread; hence the unchecked reads of spread_percent and of the
  // confidence.
  if (!r.estimate) {
    a.text += ": a stated spread of " + Sig6(*r.spread_percent) + "%; " + planned_at_confidence();
    // The spread is one-sided and tied to 95%, as ConfidenceFact says: 4000 kbps with a spread of
    // 25% stays below 5000 kbps with 95% chance. The planned bitrate that follows is for the
    // plan's own confidence, which may differ.
    Say(a.plain, ": the bitrate given, with a stated spread of " + Sig3(*r.spread_percent) +
                     "% (it stays below the bitrate plus the spread with 95% chance)" +
                     plain_at_confidence());
    return a;
  }
  const Estimate& e = *r.estimate;
  a.text += ": estimate from " + e.input.resolution + " at " + Sig6(e.input.fps) + " fps, " +
            std::string(KeyOf(e.input.codec)) + ": low " + Sig6(e.low_kbps) + ", typical " +
            Sig6(e.typical_kbps) + ", high " + Sig6(e.high_kbps) + " kbps (" + EstimateBasis(e) +
            "); ";
  // The order of the cases matters: a confidence goes before a chosen low, typical or high value,
  // and only when neither applies was the estimate set aside for a given bitrate. The plain
  // version below tests in the same order, so that the two agree.
  a.text += r.at_confidence ? planned_at_confidence()
            : r.estimate_used
                ? "planned with the " + std::string(KeyOf(*r.estimate_used)) + " value."
                : "the given bitrate overrides it.";
  // The bracket opened here stays open for the smart codec clause and is closed by the range that
  // follows.
  Say(a.plain, ": bitrate estimated from resolution, frame rate, codec and scene activity (" +
                   e.input.resolution + ", " + Sig3(e.input.fps) + " fps, " +
                   std::string(TitleOf(e.input.codec)) + ", " +
                   std::string(KeyOf(e.input.activity)) + " activity");
  // The factor is the share of the bitrate that is kept, so 0.7 reads "keeping 70%"; 1 changes
  // nothing and is not mentioned.
  if (e.input.smart_factor != 1) {
    Say(a.plain, ", a smart codec keeping " + Sig3(e.input.smart_factor * 100) + "%");
  }
  Say(a.plain, "): " + Sig3(e.low_kbps) + " to " + Sig3(e.high_kbps) + " kbps, typically " +
                   Sig3(e.typical_kbps) + " kbps");
  // Cited right after the range, since the source backs the estimate and not the choice of the
  // planned bitrate, whose words start a new piece.
  Cite(a.plain, Source::kEstimate);
  Say(a.plain, r.at_confidence ? plain_at_confidence()
               : r.estimate_used
                   ? "; planned at the " + std::string(KeyOf(*r.estimate_used)) + " value."
                   : std::string("; the bitrate given instead is used."));
  // Starts with a space because each ending above closes its sentence with a full stop.
  if (e.model == EstimateModel::kMjpegGauge) {
    Say(a.plain, " MJPEG estimates are rough: measure where possible.");
  }
  return a;
}

// The least days and the number of resamples come from the code's values, but the 10th and 5th
// percentiles and the way days are drawn are written out here: a change to how the forecast makes
// its band must be carried into this text by hand.
Assumption MeasuredDaysFact(const Forecast& forecast) {
  Assumption a{
      Fact::kMeasuredDays,
      "Measured: whole days of the recordings (the first and last left out), each group's "
      "cameras scaled to its camera count; the retention at the measured rates is the "
      "storage over the need at each group's mean daily bytes (each stream's where the "
      "recordings name streams), of the days since a lasting change when at least " +
          std::to_string(kLeastBandDays) +
          " follow it, the band the 10th and 5th percentiles over " +
          std::to_string(forecast.resamples) +
          " resamples of whole days (as many as the longest target, every group's same days, a "
          "weekday drawn from the weekdays and a weekend day from the weekend days); "
          "the miss date counts from the first day recorded.",
      {}};
  // The plain version leaves out the percentiles and the rule about a lasting change, and groups
  // the digits of the resamples for reading.
  Say(a.plain,
      "Measured: the whole days the recorders wrote (the first and last left out), each group's "
      "cameras scaled to its camera count; the band comes from " +
          Grouped(forecast.resamples) +
          " random draws of those days; the miss date counts from the first day recorded.");
  return a;
}

// The two versions state the same range: 5% below the low value and 5% above the high one leave
// 90% between. With low 2000, typical 4000 and high 8000 kbps, the low and high values lie a
// factor of two either side of the median, as a log-normal spread has it.
Assumption ConfidenceFact(double confidence_percent) {
  Assumption a{
      Fact::kConfidence,
      "Confidence: every estimated stream at the bitrate it stays at or below with a " +
          Sig6(confidence_percent) +
          "% chance, its true bitrate taken as log-normal with the typical value as median and "
          "the low and high values as its 5th and 95th percentiles; the estimates share one "
          "model, so their errors are taken to move together and the storage holds every "
          "retention with that chance. Given bitrates are taken as exact, unless a stream states "
          "a spread: then log-normal with the given value as median and the value plus the "
          "spread as its 95th percentile.",
      {}};
  Say(a.plain, "Confidence: the storage holds every retention with " + Sig3(confidence_percent) +
                   "% chance, each estimated bitrate taken to lie between its low and high values "
                   "with 90% chance and the estimates to err together");
  // Placed in mid-sentence so that the source stands behind the estimates only; the words on given
  // bitrates go into a piece of their own.
  Cite(a.plain, Source::kEstimate);
  Say(a.plain,
      "; given bitrates are taken as exact unless a stream states how far they may be off.");
  return a;
}

Assumption StorageFromSizePlanFact() {
  Assumption a{Fact::kStorageFromSizePlan, "Storage: the disks that the size plan recommends.", {}};
  // The HTML report calls the size question the storage plan.
  Say(a.plain, "Storage: the disks that the storage plan recommends.");
  return a;
}

// Fixed text about a search done elsewhere: its order of groups, its fallback to a first fit and
// its rule on splitting are described here, not read from the plan, so a change there needs one
// here.
Assumption RecordersFact() {
  Assumption a{
      Fact::kRecorders,
      "Recorders: whole cameras to the fewest recorders the search finds within its work "
      "(a first fit beyond it), groups in decreasing order of their largest share of a "
      "recorder's limits, each group on one recorder where it fits unless splitting it saves "
      "a recorder; every recorder keeps its own cameras' recordings, its arrays never span "
      "recorders.",
      {}};
  Say(a.plain,
      "Recorders: the cameras go to the fewest recorders the search finds that stay within "
      "a recorder's limits, a group kept on one recorder where it fits unless splitting it "
      "saves a recorder; each recorder keeps its own cameras' recordings on its own disks.");
  return a;
}

// How the recorders' storage was found.
Assumption RecorderStorageFact(const Plan& plan) {
  // `how` and `plain_how` differ only where the first names the size question or a project key.
  // plan.recorders must be set.
  std::string how;
  std::string plain_how;
  if (plan.usable_given) {
    // Tested first: with a usable size given, the capacity is shared out by need, whatever the
    // later cases would say about disks.
    how = plain_how =
        "the usable size shared in proportion to each recorder's need at the targets, each "
        "share held by the fewest disks in its bays";
  } else if (plan.storage_from_size_plan && plan.recorders->disks_stated) {
    // Must come before the test of disks_stated alone, which would also match and would credit the
    // project with disks that the size plan recommended.
    how = "each recorder the disks that size recommends for its own cameras' need";
    plain_how =
        "each recorder the disks that the storage plan recommends for its own cameras' need";
  } else if (plan.recorders->disks_stated) {
    how = "each recorder the disks the project states (recorder.disks)";
    plain_how = "each recorder the disks the project states";
  } else if (plan.question == Question::kSize || plan.storage_from_size_plan) {
    // storage_from_size_plan gets this far only when the recorders' disks are not stated.
    how = plain_how = "each recorder the fewest disks that hold its own cameras' need";
  } else {
    how = plain_how =
        "each recorder first the fewest disks for one array and its hot spares, then each "
        "further disk to the recorder with the least usable storage for its need, within its "
        "bays";
  }
  // Sizes add up over the recorders, but the recordings of one recorder cannot use another's
  // space, so for other questions the weakest decides: factors of 1.3 and 0.9 give the site 0.9.
  const std::string site = plan.question == Question::kSize
                               ? "; the site's figures are the recorders' sums."
                               : "; each recorder answers for its own cameras, and the site's "
                                 "factor is the smallest of theirs.";
  Assumption a{Fact::kRecorderStorage, "Recorder storage: " + how + site, {}};
  Say(a.plain, "Recorder storage: " + plain_how + site);
  return a;
}

Assumption LinksFact(double max_link_percent) {
  // Compared by value, so a project that states the default limit itself also gets the words and
  // the cite of the design rule.
  const bool rule = max_link_percent == kDefaultMaxLinkPercent;
  Assumption a{Fact::kLinks,
               "Links: at peak ingress, used to at most " + Sig6(max_link_percent) +
                   "% of their capacity" + (rule ? " (a common design rule)" : "") + ".",
               {}};
  Say(a.plain,
      "Network links: loaded at peak to at most " + Sig3(max_link_percent) + "% of their capacity");
  // The cite closes its piece, so the full stop that follows becomes a piece of its own; without
  // the cite it joins the sentence.
  if (rule) {
    Cite(a.plain, Source::kLinkRule);
  }
  Say(a.plain, ".");
  return a;
}

// The rule in numbers: an array of 8 disks with 6 data disks that takes in 60 TB a year writes 10
// TB to each of the 8, the parity disks too.
Assumption WorkloadFact(const Storage& st) {
  Assumption a{Fact::kWorkload,
               "Workload: a year of 365 days at the average ingress; every disk of an array writes "
               "the array's data over its data disks (parity and mirror copies included)",
               {}};
  Say(a.plain,
      "Disk workload: a year of 365 days at the average bandwidth, each disk writing its "
      "share of its array's data, parity and mirror copies included");
  // No playback, no clause: the full stop is added after this test so that the sentence ends well
  // either way.
  if (st.playback_percent > 0) {
    a.text += ", and reads back " + Sig6(st.playback_percent) + "% of it";
    Say(a.plain, ", and reading back " + Sig3(st.playback_percent) + "% of it");
  }
  a.text += ".";
  Say(a.plain, ".");
  return a;
}

Assumption RiskFact(const Plan& plan) {
  const Storage& st = plan.storage;
  // Asked once and used in both versions, so that they cannot differ on whether a hot spare stands
  // in.
  const bool at_once = SpareStartsRebuilds(plan);
  // Goes by the value alone: a figure equal to its default is marked with the default's source
  // even when the project states it, any other with "(as given)".
  const auto marked = [](double value, double fallback, const char* source) {
    return value == fallback ? std::string(" (") + source + ")" : std::string(" (as given)");
  };
  Assumption a{
      Fact::kRisk,
      "Risk: annualised failure rate " + Sig6(st.afr_percent) + "%" +
          marked(st.afr_percent, kDefaultAfrPercent, kDefaultAfrSource) + ", " +
          (st.ure_per_bit > 0
               ? text::Significant(st.ure_per_bit, 6) + " unrecoverable read errors per bit read" +
                     marked(st.ure_per_bit, kDefaultUrePerBit, "a common datasheet rating")
               : std::string("no unrecoverable read errors (as given)")) +
          ", rebuilds at " + Sig6(st.rebuild_mb_per_s) + " MB/s" +
          marked(st.rebuild_mb_per_s, kDefaultRebuildMbPerS, "an assumption") + " starting " +
          Sig6(st.replace_hours) + " h after a failure" +
          marked(st.replace_hours, kDefaultReplaceHours, "an assumption") +
          (at_once ? ", at once where a hot spare stands in" : "") +
          "; losses from a Markov chain of failed disks per redundancy group, a read error in a "
          "rebuild without redundancy counted as a loss.",
      {}};
  Say(a.plain, "Risk: each disk fails with " + Sig3(st.afr_percent) + "% chance a year");
  // The default rate gets a cite where a given one gets words, so the published source never
  // stands behind a figure of the project's own.
  if (st.afr_percent == kDefaultAfrPercent) {
    Cite(a.plain, Source::kFailureRate);
  } else {
    Say(a.plain, " (as given)");
  }
  // A rate of 0 means no read errors and needs its own words, as the inverse below would divide by
  // zero. A rate of 1e-14 per bit turns into one bit in 1e14.
  if (st.ure_per_bit > 0) {
    Say(a.plain, "; one unreadable bit in " + text::PowerOfTen(1 / st.ure_per_bit) + " bits read");
    if (st.ure_per_bit == kDefaultUrePerBit) {
      Cite(a.plain, Source::kReadErrors);
    } else {
      Say(a.plain, " (as given)");
    }
  } else {
    Say(a.plain, "; no unreadable bits (as given)");
  }
  // One mark covers both figures here: it says "assumptions" only when the speed and the delay are
  // both at their defaults, while `text` marks each by itself.
  Say(a.plain,
      "; a rebuild runs at " + Sig3(st.rebuild_mb_per_s) + " MB/s and starts " +
          Sig3(st.replace_hours) + " hours after a failure" +
          (at_once ? ", at once where a hot spare stands in" : "") +
          (st.rebuild_mb_per_s == kDefaultRebuildMbPerS && st.replace_hours == kDefaultReplaceHours
               ? " (assumptions)"
               : " (as given)"));
  Cite(a.plain, Source::kRiskModel);
  Say(a.plain, ".");
  return a;
}

// The replaced disks are an expected number, not a whole one: 20 disks at 1.5% a year over 5 years
// make 20 x 0.015 x 5 = 1.5 disks at the disk price.
Assumption CostFact() {
  Assumption a{Fact::kCost,
               "Cost: purchase, energy at the given watts all year round, and the disks expected "
               "to fail (disks x failure rate x years) replaced at the disk price.",
               {}};
  Say(a.plain,
      "Cost: the purchase, the energy at the given power all year round, and the disks "
      "expected to fail replaced at the disk price.");
  return a;
}

// The peak takes the higher of two rates: cameras set to 4000 kbps but measured at 5000 on average
// count 5000, so that the peak is not below the average. The plain version leaves this rule out.
Assumption MeasuredHoursFact() {
  Assumption a{
      Fact::kMeasuredHours,
      "Measured: the bytes written over the hours given, as the group's average rate; groups "
      "without a measurement at their plan; a measured stream's peak ingress is its cameras at "
      "the configured bitrate, or at the measured average where that is higher.",
      {}};
  Say(a.plain,
      "Measured: each group's bytes written over the hours given, as its average bitrate; "
      "groups without a measurement at their plan.");
  return a;
}

}  // namespace

std::string SourceText(Source source) {
  // No default case, so that a compiler that checks switches over enums can point out a Source
  // without a text; a value outside the cases gets an empty string.
  switch (source) {
    case Source::kEstimate:
      return "Bitrate estimates: the Kush gauge (Kush Amerasinghe, \"H.264 for the rest of us\", "
             "Adobe) and the bitrates OpenCV fitted for its Intel Media SDK video writer "
             "(estimateBitrate in modules/videoio/src/cap_mfx_writer.cpp of OpenCV); low and high "
             "are the two, typical their geometric mean; for H.265 the gauge is scaled by the "
             "ratio of the two codecs' fits. MJPEG has no published fit: the gauge times " +
             Sig6(kMjpegFactor) + ", an assumption.";
    case Source::kFailureRate:
      // The source's name comes from a constant, but the counts and the publication date are
      // written here, so they have to change together with the default rate.
      return std::string("Annual failure rate: ") + kDefaultAfrSource +
             " (269,756 data drives, 4,189 failures; published February 2024).";
    case Source::kReadErrors:
      return "A common rating in hard disk datasheets.";
    case Source::kRiskModel:
      return "The chance of losing recordings: a Markov chain of the failed disks of each "
             "redundancy group (array or set), a read error during a rebuild without redundancy "
             "counted as a loss; the planner's risk model, docs/plan/risk.md.";
    case Source::kLinkRule:
      return "A common network design rule, leaving room for bursts and retransmissions.";
  }
  return {};
}

std::string EstimateBasis(const Estimate& e) {
  // Shared by the H.264 and H.265 texts: the fit is taken at the medium motion rank and scaled in
  // proportion, so twice that rank doubles it.
  const std::string rank_share = " x rank/" + Sig6(kMediumMotionRank) + " kbps";
  std::string basis;
  // Each case words only its model's formula; rank and smart factor are appended after the switch
  // for all three. In the two fitted models the typical value is the geometric mean of fit and
  // gauge: 2000 and 4500 kbps give 3000, the root of 9,000,000. MJPEG has one formula only, so its
  // range comes from moving the motion rank.
  switch (e.model) {
    case EstimateModel::kH264FitAndGauge:
      basis = "H.264: OpenCV MFX fit " + FitText(kH264Fit) + rank_share +
              " and Kush gauge W x H x fps x rank x " + Sig6(kKushBitsPerPixel) +
              " bit/s; typical = geometric mean";
      break;
    case EstimateModel::kH265FitAndGauge:
      basis = "H.265: OpenCV MFX fit " + FitText(kH265Fit) + rank_share +
              " and Kush gauge times the H.265/H.264 fit ratio; typical = geometric mean";
      break;
    case EstimateModel::kMjpegGauge:
      basis = "MJPEG: Kush gauge times " + Sig6(e.mjpeg_factor) +
              " (assumed intra-only factor); low/high one motion rank below/above";
      break;
  }
  basis += "; motion rank " + Sig6(e.motion_rank) + " (" + std::string(KeyOf(e.input.activity)) +
           " activity)";
  if (e.input.smart_factor != 1) {
    basis += "; smart codec factor " + Sig6(e.input.smart_factor);
  }
  return basis;
}

// One array with failures covered by a spare is enough for true. A plan without a risk result
// gives false, so callers need not test for it first.
bool SpareStartsRebuilds(const Plan& plan) {
  if (!plan.risk) {
    return false;
  }
  for (const ArrayRiskResult& a : plan.risk->arrays) {
    if (a.spare_covered_failures > 0) {
      return true;
    }
  }
  return false;
}

// The order of these blocks is the order of the facts in the result. The first three are added for
// every plan.
std::vector<Assumption> Assumptions(const Plan& plan) {
  std::vector<Assumption> facts;
  facts.push_back(RecordingFact());
  facts.push_back(IngressFact());
  facts.push_back(DisksFact(plan.storage));
  for (const StreamResult& r : plan.streams) {
    // A stream with a plain given bitrate has nothing to explain and is left out. One without an
    // estimate passes only when planned at a confidence, which StreamBitrateFact relies on.
    if (r.estimate || r.at_confidence) {
      facts.push_back(StreamBitrateFact(plan, r));
    }
  }
  if (plan.forecast) {
    facts.push_back(MeasuredDaysFact(*plan.forecast));
  }
  if (plan.confidence_percent) {
    facts.push_back(ConfidenceFact(*plan.confidence_percent));
  }
  if (plan.audio_kept) {
    facts.push_back(SaidAlike(Fact::kAudioKept,
                              "Audio stays at its given bitrate; only the video bitrates "
                              "scale."));
  }
  if (plan.storage_from_size_plan) {
    facts.push_back(StorageFromSizePlanFact());
  }
  // The two facts go together: how cameras are shared among recorders, then how each recorder gets
  // its disks. The second reads plan.recorders unchecked.
  if (plan.recorders) {
    facts.push_back(RecordersFact());
    facts.push_back(RecorderStorageFact(plan));
  }
  if (!plan.links.empty()) {
    facts.push_back(LinksFact(plan.max_link_percent));
  }
  if (plan.workload) {
    facts.push_back(WorkloadFact(plan.storage));
  }
  if (plan.risk) {
    facts.push_back(RiskFact(plan));
  }
  if (plan.cost) {
    facts.push_back(CostFact());
  }
  // Goes by the figures the plan shows, through FiguresOf, and not by plan.question directly.
  if (FiguresOf(plan) == Question::kCheck) {
    facts.push_back(MeasuredHoursFact());
  }
  return facts;
}

}  // namespace dravelin::report
