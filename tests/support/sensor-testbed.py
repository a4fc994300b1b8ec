"""Runs iio-sensor-proxy on IIO sensors that umockdev simulates in sysfs.

Arguments: the sensors to make, "accelerometer" and/or "proximity". For each, one line
"NAME SYSFS-DIRECTORY" goes to standard output, where a test writes the sensor's raw readings;
then this process becomes the proxy (iio-sensor-proxy under umockdev's preload library), on the
system bus of its environment. The testbed lies below TMPDIR.
"""

import os
import sys

import gi

gi.require_version('UMockdev', '1.0')
from gi.repository import UMockdev  # noqa: E402

# The properties udev's rules would give, which choose the proxy's polling drivers.
SENSORS = {
    'accelerometer': (
        'iio:device0',
        ['name', 'accel', 'in_accel_x_raw', '0', 'in_accel_y_raw', '-256', 'in_accel_z_raw', '0',
         'in_accel_scale', '0.038307'],
        ['NAME', '"IIO Accelerometer"', 'IIO_SENSOR_PROXY_TYPE', 'iio-poll-accel']),
    'proximity': (
        'iio:device1',
        ['name', 'prox', 'in_proximity_raw', '0'],
        ['NAME', '"IIO Proximity"', 'IIO_SENSOR_PROXY_TYPE', 'iio-poll-proximity',
         'PROXIMITY_NEAR_LEVEL', '100']),
}

testbed = UMockdev.Testbed.new()
root = testbed.get_root_dir()
for name in sys.argv[1:]:
    device, attributes, properties = SENSORS[name]
    path = testbed.add_device('iio', device, None, attributes, properties)
    print(name, root + path)
print('ready', flush=True)

environment = dict(os.environ, UMOCKDEV_DIR=root)
os.execvpe('umockdev-wrapper', ['umockdev-wrapper', '/usr/sbin/iio-sensor-proxy'], environment)
