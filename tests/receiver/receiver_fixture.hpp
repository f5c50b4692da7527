/*
 * Lets receiver tests drive a window directly, with time that moves only when a test advances
 * clock_. SetUp connects the handlers and loads the window, so each test starts from a loaded one.
 * A test then feeds it sentences or silence and compares events_, positions_ and Value_Labels()
 * with what it expects, often one of the label lists at the end.
 */
#pragma once
// A loaded receiver window on a manual clock, with a log of the events it raised.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "morvek/message_loop.hpp"
#include "receiver/receiver_window.hpp"
#include "support/nmea_sentences.hpp"

namespace morvek::test {

class Receiver_Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Message_Loop::Use_Clock(&clock_);
    window_ = detail::Receiver_Window::Create();
    // Connected before the load, so that an event raised while loading would be logged too.
    window_->Set_Events(detail::Receiver_Window::Events{
        [this](const std::shared_ptr<GPS_Reading>& position) {
          events_.push_back("NewReading");
          positions_.push_back(position);
        },
        [this] { events_.push_back("Unlocked"); }, [this] { events_.push_back("NoData"); }});
    window_->Ensure_Loaded();
  }
  void TearDown() override {
    // Released before the clock it runs on is withdrawn.
    window_.reset();
    Message_Loop::Use_Clock(nullptr);
  }

  std::string Label(const char* name) const { return window_->Find_Control(name)->Text(); }
  bool Shown(const char* name) const { return window_->Find_Control(name)->Visible(); }
  // The six value labels in table order of the status display.
  std::vector<std::string> Value_Labels() const {
    return {Label("txtLatitude"), Label("txtLongitude"), Label("txtGMT"),
            Label("txtHeading"),  Label("text_Locked"),  Label("text_speed")};
  }
  // The window's own reading, not a copy.
  GPS_Reading& Reading() { return *window_->Reading(); }

  Manual_Clock clock_{40000.0};
  std::shared_ptr<detail::Receiver_Window> window_;
  std::vector<std::string> events_;
  std::vector<std::shared_ptr<GPS_Reading>> positions_;
};

// These lists follow the order of Value_Labels(), so a change there must be made here too.
inline const std::vector<std::string> Simulator_Labels = {
    " 35.7339", "-78.7478", "1/1/2001 12:34:56 PM", "180", "Yes", "12.3"};
inline const std::vector<std::string> Poor_Signal_Labels = {
    "Poor Signal", "Poor Signal", "Poor Signal", "Poor Signal", "No", "Poor Signal"};
inline const std::vector<std::string> No_Data_Labels = {"No GPS Data", "No GPS Data", "No GPS Data",
                                                        "----",        "--",          "----"};

}  // namespace morvek::test
