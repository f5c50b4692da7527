#pragma once
// The whole public interface of the Morvek library: the host layer (variants, objects by
// name, errors, the failure hook, regional settings, the keyed collection, the message
// loop), the value helpers (date serials and ISO 8601 time, text escaped per output) and
// every public class.

#include "morvek/collection.hpp"
#include "morvek/error.hpp"
#include "morvek/failure_hook.hpp"
#include "morvek/member_table.hpp"
#include "morvek/message_loop.hpp"
#include "morvek/object.hpp"
#include "morvek/regional_settings.hpp"
#include "morvek/serial_ports.hpp"
#include "morvek/text.hpp"
#include "morvek/time.hpp"
#include "morvek/variant.hpp"

#include "morvek/fix.hpp"
#include "morvek/geodesy.hpp"
#include "morvek/nmea.hpp"

#include "morvek/database.hpp"
#include "morvek/recordset.hpp"
#include "morvek/xml_document.hpp"

#include "morvek/gps.hpp"
#include "morvek/gps_reading.hpp"
#include "morvek/window_view.hpp"

#include "morvek/geocoded_circle.hpp"
#include "morvek/geocoded_point.hpp"
#include "morvek/geocoded_pointset.hpp"
#include "morvek/geocoded_polygon.hpp"
#include "morvek/geocoded_region.hpp"
#include "morvek/geofence_region.hpp"

#include "morvek/event_cursor.hpp"
#include "morvek/event_type.hpp"
#include "morvek/geocoded_event.hpp"
#include "morvek/geocoded_eventset.hpp"

#include "morvek/geofence_monitor.hpp"
