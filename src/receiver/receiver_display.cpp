// The status display: what the value labels and the port label show in each status.

#include "common/text_forms.hpp"
#include "receiver/receiver_window.hpp"

namespace morvek::detail {

void Receiver_Window::Show_Reading() {
  const std::shared_ptr<GPS_Reading>& reading = Reading();
  Named("txtLatitude").Set_Text(" " + Format_Fixed(reading->Latitude(), 4));
  Named("txtLongitude").Set_Text(Format_Fixed(reading->Longitude(), 4));
  Named("txtGMT").Set_Text(Format_Date(reading->GMT()));
  Named("txtHeading").Set_Text(Format_Single(reading->Direction()));
  // The status is "reading" whatever the reading's own Locked holds.
  Named("text_Locked").Set_Text("Yes");
  Named("text_speed").Set_Text(Format_Single(reading->Speed()));
}

void Receiver_Window::Show_Poor_Signal() {
  for (const char* name : {"txtLatitude", "txtLongitude", "txtGMT", "txtHeading"})
    Named(name).Set_Text("Poor Signal");
  Named("text_Locked").Set_Text("No");
  Named("text_speed").Set_Text("Poor Signal");
}

void Receiver_Window::Show_No_Data() {
  for (const char* name : {"txtLatitude", "txtLongitude", "txtGMT"})
    Named(name).Set_Text("No GPS Data");
  Named("txtHeading").Set_Text("----");
  Named("text_Locked").Set_Text("--");
  Named("text_speed").Set_Text("----");
}

void Receiver_Window::Show_Port_State() {
  bool open = port_.Port_Open();
  Named("label_COM_ID").Set_Text("COM" + std::to_string(port_.Comm_Port()) + ":");
  Named("Button_Enable").Set_Visible(!open);
  Named("Button_Disable").Set_Visible(open);
}

}  // namespace morvek::detail
