#pragma once

#include "acquisition/SerialTty.h"

struct udev;
struct udev_device;

// The serial ttys udev knows about, in its listing order.
QList<SerialTty> listSerialTtys(udev* context);
// The same, through a udev context of its own.
QList<SerialTty> listSerialTtys();

// What udev tells about one tty device.
SerialTty serialTtyOf(udev_device* device);
