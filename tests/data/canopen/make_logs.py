#!/usr/bin/python3
"""Writes the bus recordings the tests read, with python-can's writer of the
can-utils log format (Debian: python3-can):

    /usr/bin/python3 make_logs.py [OUTDIR]

bus_node5.log: ten cycles of the bus of the I/O module at node 5 (see
make_device_files.js) and the gateway, written as python-can writes them,
each line with its direction flag (R received, T sent):
  000  the NMT start of node 5, once, first
  080  SYNC, no data, every cycle
  185  TPDO1, 7 bytes: cycle i sends i0 i1 i2 i3 i4 i5 i6 (hexadecimal digits)
  285  TPDO2, 5 bytes: A0+i 00 00 00 0i
  186  another node's TPDO1, 4 bytes in every third cycle, 6 bytes otherwise
  705  the heartbeat of node 5, 1 byte 05
  205  RPDO1 of node 5, sent by the gateway: 2 bytes
  18FF0005  a 29-bit frame, 4 bytes, in the first three cycles
and once each: a remote frame 385, an error frame and a CAN FD frame 181.
"""
import os
import sys

import can

out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
start = 1700000000.0


def message(t, arbitration_id, data, **kw):
    return can.Message(timestamp=start + t, arbitration_id=arbitration_id, data=bytes(data),
                       channel="can0", **kw)


def trace():
    yield message(0.0, 0x000, [0x01, 0x05], is_extended_id=False)
    for i in range(10):
        t = 0.1 * (i + 1)
        yield message(t, 0x080, [], is_extended_id=False)
        yield message(t + 0.001, 0x185, [i * 16 + k for k in range(7)], is_extended_id=False)
        yield message(t + 0.002, 0x285, [0xA0 + i, 0, 0, 0, i], is_extended_id=False)
        yield message(t + 0.003, 0x186, [0x55] * (4 if i % 3 == 0 else 6),
                      is_extended_id=False)
        yield message(t + 0.004, 0x705, [0x05], is_extended_id=False)
        yield message(t + 0.005, 0x205, [0x0F, i], is_extended_id=False, is_rx=False)
        if i < 3:
            yield message(t + 0.006, 0x18FF0005, [1, 2, 3, i], is_extended_id=True)
        if i == 4:
            yield message(t + 0.007, 0x385, [], is_extended_id=False, is_remote_frame=True,
                          dlc=1)
            yield can.Message(timestamp=start + t + 0.008, is_error_frame=True, channel="can0")
            yield message(t + 0.009, 0x181, list(range(12)), is_extended_id=False, is_fd=True,
                          bitrate_switch=True)


writer = can.io.CanutilsLogWriter(os.path.join(out_dir, "bus_node5.log"))
for m in trace():
    writer.on_message_received(m)
writer.stop()
