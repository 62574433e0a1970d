// WebSocket echo peer (node's ws): answers every binary message with its 4-byte
// big-endian length and the message itself. Prints "PORT <n>" once listening.
const { WebSocketServer } = require('ws');

const server = new WebSocketServer({ host: '127.0.0.1', port: 0, perMessageDeflate: false });
server.on('listening', () => {
  process.stdout.write(`PORT ${server.address().port}\n`);
});
server.on('connection', (ws) => {
  ws.on('message', (data, isBinary) => {
    if (!isBinary) {
      ws.send(Buffer.from('TEXT'));
      return;
    }
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    ws.send(Buffer.concat([length, data]), { binary: true });
  });
  ws.on('error', () => {});
});
