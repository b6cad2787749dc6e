// The bus addresses an X server publishes: the accessibility bus on the root
// window, and the session bus that the bus library's X11 autolaunch would
// find.
#pragma once

#include <optional>
#include <string>

namespace trelisca {

struct XBusAddresses {
    // The root window's AT_SPI_BUS property, which the toolkit's
    // accessibility bridge reads on X11.
    std::optional<std::string> accessibility;
    // The address held by the owner of this user's and machine's session bus
    // selection, which autolaunch hands to the bus library; empty where there
    // is no owner (autolaunch then starts a bus of its own).
    std::optional<std::string> session;
};

// Reads both from the X display named by DISPLAY; nothing where there is no
// display or it cannot be reached.
XBusAddresses ReadXBusAddresses();

}  // namespace trelisca
