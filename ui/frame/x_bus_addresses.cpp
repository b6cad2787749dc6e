/*
 * Looks up two bus addresses over a short-lived X connection of its own. Each lookup turns a name
 * into an atom and then reads a string property, from the root window or from the window that owns
 * the session bus selection. A step that fails leaves its field empty, and an accessibility
 * address already found is still returned.
 */
#include "ui/frame/x_bus_addresses.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include <xcb/xcb.h>

namespace trelisca {

namespace {

// Where the bus library reads the machine's id, in its order.
std::string MachineId() {
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        std::ifstream file(path);
        std::string id;
        // Extraction stops at white space, so the file's trailing newline does not get into the
        // selection name. An unreadable or blank file passes the turn to the next path.
        if (file >> id && !id.empty()) return id;
    }
    return {};
}

// The 1 asks only for an atom that already exists: a name no client has registered gives
// XCB_ATOM_NONE, and the lookup leaves nothing behind in the server.
xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.c_str());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<std::string> StringProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    if (property == XCB_ATOM_NONE) return std::nullopt;
    // The length limit counts 32-bit units, so 1024 allows up to 4096 bytes.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, property, XCB_ATOM_STRING, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    // A missing property has format 0, and one of a type other than STRING comes back without a
    // value; both end here.
    if (!reply || reply->format != 8 || xcb_get_property_value_length(reply.get()) <= 0) return std::nullopt;
    std::string value(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    // Some writers include the terminating NUL.
    while (!value.empty() && value.back() == '\0') value.pop_back();
    return value;
}

}  // namespace

XBusAddresses ReadXBusAddresses() {
    XBusAddresses addresses;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return addresses;
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, &screenNumber),
                                                                                  &xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get())) return addresses;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // DISPLAY may name a screen other than the first: for ":0.1" screenNumber is 1 and the
    // iterator moves on once.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem > 0) {
        addresses.accessibility =
            StringProperty(connection.get(), screens.data->root, Atom(connection.get(), "AT_SPI_BUS"));
    }

    const passwd* user = ::getpwuid(::getuid());
    const std::string machine = MachineId();
    if (!user || machine.empty()) return addresses;
    const xcb_atom_t selection =
        Atom(connection.get(), "_DBUS_SESSION_BUS_SELECTION_" + std::string(user->pw_name) + "_" + machine);
    if (selection == XCB_ATOM_NONE) return addresses;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection.get(), xcb_get_selection_owner(connection.get(), selection), nullptr),
        &std::free);
    if (owner && owner->owner != XCB_WINDOW_NONE) {
        addresses.session =
            StringProperty(connection.get(), owner->owner, Atom(connection.get(), "_DBUS_SESSION_BUS_ADDRESS"));
    }
    return addresses;
}

}  // namespace trelisca
