// gpsd's reports into complete fixes. gpsd sends a TPV report per fix, and beside it SKY
// (DOPs, satellites) and GST (errors) reports of the same time, before or after it. A TPV
// is held until its epoch ends: when a report of another time comes, when the next TPV
// comes (which also teaches the receiver the kind of report that ends gpsd's cycle, so
// that later epochs end at once with it), or after a second without reports. The fix then
// carries the values of the last SKY and GST, those of its own time above all.

#include "morvek/failure_hook.hpp"
#include "receiver/gpsd_report.hpp"
#include "receiver/receiver.hpp"

namespace morvek::detail {
namespace {

int Kind_Code(Gpsd_Report::Kind kind) { return static_cast<int>(kind) + 1; }

void Take_Sky(const Fix_Extras& from, Fix_Extras& to) {
  to.pdop = from.pdop;
  to.hdop = from.hdop;
  to.vdop = from.vdop;
  to.satellites_used = from.satellites_used;
  to.satellites_in_view = from.satellites_in_view;
}

void Take_Errors(const Fix_Extras& from, Fix_Extras& to) {
  to.error_latitude = from.error_latitude;
  to.error_longitude = from.error_longitude;
  to.error_altitude = from.error_altitude;
}

}  // namespace

void Receiver::Deliver_Gpsd_Epoch() {
  Fix fix = *gpsd_held_;
  gpsd_held_.reset();
  gpsd_delivered_gmt_ = fix.gmt;
  if (!Deliver_Fix(fix)) Alive_Without_Fix();
}

void Receiver::End_Gpsd_Epoch_Before_Next() {
  // What came last of an epoch with a time is what ends gpsd's cycle.
  if (gpsd_held_->gmt) gpsd_end_kind_ = gpsd_last_kind_;
  Deliver_Gpsd_Epoch();
}

void Receiver::Receive_Gpsd_Report(std::string_view line) {
  if (closed_) return;
  std::shared_ptr<Receiver> keep_alive = weak_from_this().lock();
  try {
    last_data_time_ = Message_Loop::Current().Now();
    if (display_) display_->Show_Sentence(line);
    std::optional<Gpsd_Report> report = Parse_Gpsd_Report(line);
    if (!report) return;
    last_sentence_time_ = Message_Loop::Current().Now();
    Arm_Quiet_Timer();
    const int kind = Kind_Code(report->kind);
    switch (report->kind) {
      case Gpsd_Report::Kind::Tpv: {
        if (gpsd_held_) End_Gpsd_Epoch_Before_Next();
        Fix fix = report->fix;
        Take_Sky(gpsd_sky_, fix.extras);
        Take_Errors(gpsd_errors_, fix.extras);
        gpsd_held_ = fix;
        gpsd_last_kind_ = kind;
        if (gpsd_end_kind_ == kind) Deliver_Gpsd_Epoch();
        return;
      }
      case Gpsd_Report::Kind::Sky:
      case Gpsd_Report::Kind::Gst: {
        const bool same_epoch =
            gpsd_held_ && (!report->fix.gmt || gpsd_held_->gmt == report->fix.gmt);
        if (gpsd_held_ && !same_epoch) End_Gpsd_Epoch_Before_Next();  // it is the next epoch's
        // A report of an epoch delivered already: the cycle's end was learnt wrong.
        if (!gpsd_held_ && report->fix.gmt && report->fix.gmt == gpsd_delivered_gmt_)
          gpsd_end_kind_ = 0;
        const bool sky = report->kind == Gpsd_Report::Kind::Sky;
        if (sky) {
          Take_Sky(report->fix.extras, gpsd_sky_);
          if (report->has_satellites) satellites_ = report->satellites;
        } else {
          Take_Errors(report->fix.extras, gpsd_errors_);
        }
        if (!gpsd_held_) {
          Alive_Without_Fix();
          return;
        }
        (sky ? Take_Sky : Take_Errors)(report->fix.extras, gpsd_held_->extras);
        gpsd_last_kind_ = kind;
        if (gpsd_end_kind_ == kind) Deliver_Gpsd_Epoch();
        return;
      }
      case Gpsd_Report::Kind::Other:
        Alive_Without_Fix();
        return;
    }
  } catch (...) {
    Report_Failure(std::current_exception(), "GPS.Parse_Sentence");
  }
}

}  // namespace morvek::detail
