// Writes the EDS and DCF files of the CANopen device the tests read, with the
// npm package `canopen` (its Eds class writes the files):
//
//   npm install --prefix /some/scratch/folder canopen
//   NODE_PATH=/some/scratch/folder/node_modules node make_device_files.js [OUTDIR]
//
// The device is a small I/O module with 4 transmit and 4 receive PDOs:
//   TPDO1  $NODEID+0x180   3 x 16-bit analogue inputs + 8 digital inputs (7 bytes)
//   TPDO2  0x280+$NODEID   a 32-bit counter + 8 digital inputs (5 bytes)
//   TPDO3  $NODEID+0x80000380  not valid (bit 31), 8 digital inputs
//   TPDO4  $NODEID+0x38FF0000  a 29-bit identifier (bit 29), 2 x 16-bit inputs
//   RPDO1  $NODEID+512     2 x 8 digital outputs (2 bytes)
//   RPDO2  $NODEID+0x300   2 x 16-bit analogue outputs (4 bytes)
//   RPDO3  $NODEID+0x400   dynamic mapping, left empty
//   RPDO4  $NODEID+02400   a 24-bit set point + 8 digital outputs (octal 02400 = 0x500)
// io_module.eds is the device as delivered; io_module_node5.dcf the same
// device configured at node 5, with values instead of $NODEID expressions and
// TPDO3 made valid. The library writes no [DeviceComissioning] section, so
// that section is appended to the DCF.
'use strict';
const fs = require('fs');
const path = require('path');
const { Eds, DataType, ObjectType, AccessType } = require('canopen');

const outDir = process.argv[2] || __dirname;
const date = new Date(2024, 0, 15, 9, 30);

function makeDevice(fileName, cobIds) {
    const eds = new Eds({
        fileName,
        description: 'Test I/O module',
        creationDate: date,
        createdBy: 'make_device_files.js',
        vendorName: 'Test vendor',
        productName: 'IO module 8DI 3AI',
    });
    const ro = AccessType.READ_ONLY;
    const rw = AccessType.READ_WRITE;
    function array(index, name, subs, dataType, accessType) {
        eds.addEntry(index, { parameterName: name, objectType: ObjectType.ARRAY });
        subs.forEach((sub, i) => eds.addSubEntry(index, i + 1, {
            parameterName: sub, dataType, accessType, pdoMapping: true, defaultValue: 0,
        }));
    }
    array(0x6000, 'Read input 8-bit', ['Digital inputs 1-8', 'Digital inputs 9-16'],
        DataType.UNSIGNED8, ro);
    array(0x6401, 'Read analogue input 16-bit',
        ['Analogue input 1', 'Analogue input 2', 'Analogue input 3'], DataType.INTEGER16, ro);
    array(0x6200, 'Write output 8-bit', ['Digital outputs 1-8', 'Digital outputs 9-16'],
        DataType.UNSIGNED8, rw);
    array(0x6411, 'Write analogue output 16-bit', ['Analogue output 1', 'Analogue output 2'],
        DataType.INTEGER16, rw);
    eds.addEntry(0x2100, { parameterName: 'Pulse counter', dataType: DataType.UNSIGNED32,
        accessType: ro, pdoMapping: true, defaultValue: 0 });
    eds.addEntry(0x2200, { parameterName: 'Position set point', dataType: DataType.INTEGER24,
        accessType: rw, pdoMapping: true, defaultValue: 0 });

    const sub = (index, s) => eds.getSubEntry(index, s);
    const tpdos = [
        [sub(0x6401, 1), sub(0x6401, 2), sub(0x6401, 3), sub(0x6000, 1)],
        [eds.getEntry(0x2100), sub(0x6000, 2)],
        [sub(0x6000, 1)],
        [sub(0x6401, 1), sub(0x6401, 2)],
    ];
    const rpdos = [
        [sub(0x6200, 1), sub(0x6200, 2)],
        [sub(0x6411, 1), sub(0x6411, 2)],
        [],
        [eds.getEntry(0x2200), sub(0x6200, 1)],
    ];
    tpdos.forEach((dataObjects, i) => {
        eds.addTransmitPdo({ cobId: 0x180 + 0x100 * i + 1, transmissionType: 254, dataObjects },
            { saveDefault: true });
        sub(0x1800 + i, 1).defaultValue = cobIds.tpdo[i];
    });
    rpdos.forEach((dataObjects, i) => {
        eds.addReceivePdo({ cobId: 0x200 + 0x100 * i + 1, transmissionType: 254, dataObjects },
            { saveDefault: true });
        sub(0x1400 + i, 1).defaultValue = cobIds.rpdo[i];
    });
    const file = path.join(outDir, fileName);
    eds.save(file, { modificationDate: date, modifiedBy: 'make_device_files.js' });
    return file;
}

makeDevice('io_module.eds', {
    tpdo: ['$NODEID+0x180', '0x280+$NODEID', '$NODEID+0x80000380', '$NODEID+0x38FF0000'],
    rpdo: ['$NODEID+512', '$NODEID+0x300', '$NODEID+0x400', '$NODEID+02400'],
});

const dcf = makeDevice('io_module_node5.dcf', {
    tpdo: ['0x185', '645', '0x385', '0x38FF0005'],
    rpdo: ['0x205', '0x305', '0x405', '0x505'],
});
fs.appendFileSync(dcf, '[DeviceComissioning]\nNodeID=5\nNodeName=IO module 5\nBaudrate=250\n');
