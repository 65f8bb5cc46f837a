"""A writer of nodelist sets for end-to-end cases: FIDO/nodelst.cfg, the
lists and FIDO/nodelist.idx in the layout the program reads.

The index: a 64-byte header ("IDX" 1Ah, net table position, net table
count, block base), then the node and point tables, the net table (one
10-byte entry per block: net, zone, record count, block offset) and the
blocks (12-byte records: net, zone, node count, list number, list flags,
node table position). All numbers little-endian. Every text is code page
437; list lines end in CR LF and a list ends with 1Ah.
"""
import os
import struct


def header(net_table, count, block_base, size=64):
    data = bytearray(64)
    data[0:4] = b"IDX\x1a"
    struct.pack_into("<iHi", data, 4, net_table, count, block_base)
    return bytes(data[:size]) + bytes(max(0, size - 64))


def net_entry(zone, net, records, offset):
    return struct.pack("<HHHi", net, zone, records, offset)


def net_record(zone, net, nodes, list_number, point_list, table):
    return struct.pack("<HHHBBi", net, zone, nodes, list_number, 1 if point_list else 0, table)


def table_entry(number, position):
    return struct.pack("<Hi", number, position)


class Nodelist:
    """Lists of nodes and points; `write(xp)` puts the set below a
    CrossPoint directory."""

    def __init__(self, records_per_block=200):
        self.lists = []  # [file name, point list, bytearray, entries]
        self.records_per_block = records_per_block

    def add_list(self, file_name, point_list=False):
        self.lists.append([file_name, point_list, bytearray(), []])
        return len(self.lists)

    def _add(self, number, zone, net, node, point, line):
        _, _, data, entries = self.lists[number - 1]
        entries.append((zone, net, node, point, len(data)))
        data += line.encode("cp437") + b"\r\n"

    def node(self, number, zone, net, node, fields):
        """A nodelist line ",node," + fields (underscores for blanks)."""
        self._add(number, zone, net, node, 0, ",%d,%s" % (node, fields))

    def point(self, number, zone, net, node, point, fields):
        self._add(number, zone, net, node, point, "Point,%d,%s" % (point, fields))

    def config(self):
        text = ""
        for name, point_list, _, _ in self.lists:
            text += "ListFile=%s\r\nNumber=0\r\nFormat=%s\r\n\r\n" % (
                name, "3" if point_list else "1")
        return text.encode("cp437")

    def index(self):
        out = bytearray(header(0, 0, 0))
        records = []
        for number, (_, point_list, _, entries) in enumerate(self.lists, 1):
            nets = {}
            for zone, net, node, point, position in entries:
                nets.setdefault((zone, net), {}).setdefault(node, []).append((point, position))
            for (zone, net), nodes in sorted(nets.items()):
                table = bytearray()
                for node, items in sorted(nodes.items()):
                    if point_list:
                        here = len(out)
                        out += struct.pack("<H", len(items))
                        for point, position in sorted(items):
                            out += table_entry(point, position)
                        table += table_entry(node, here)
                    else:
                        table += table_entry(node, items[0][1])
                records.append((zone, net, number, point_list, len(nodes), len(out)))
                out += table
        records.sort(key=lambda r: (r[0], r[1], r[2]))
        blocks = []  # [first record, count]
        i = 0
        while i < len(records):
            end = i
            while end < len(records) and records[end][:2] == records[i][:2]:
                end += 1
            if not blocks or blocks[-1][1] + end - i > self.records_per_block:
                blocks.append([i, 0])
            blocks[-1][1] += end - i
            i = end
        net_table = len(out) if records else 0
        for first, count in blocks:
            out += net_entry(records[first][0], records[first][1], count, first * 12)
        block_base = len(out)
        for zone, net, number, point_list, nodes, table in records:
            out += net_record(zone, net, nodes, number, point_list, table)
        out[0:64] = header(net_table, len(blocks), block_base)
        return bytes(out)

    def write(self, xp):
        fido = os.path.join(xp, "FIDO")
        os.makedirs(fido, exist_ok=True)
        with open(os.path.join(fido, "nodelst.cfg"), "wb") as f:
            f.write(self.config())
        for name, _, data, _ in self.lists:
            with open(os.path.join(fido, name), "wb") as f:
                f.write(bytes(data) + b"\x1a")
        with open(os.path.join(fido, "nodelist.idx"), "wb") as f:
            f.write(self.index())
