"""A WebSocket client nobody here wrote (python3-websockets) asks kovara-server for its key.

usage: ws_key_client.py URL [CA_FILE]
Prints "key <n>" with the key length of the key message, or exits non-zero.
"""
import asyncio
import ssl
import sys

import websockets


async def main():
    url = sys.argv[1]
    context = None
    if url.startswith("wss://"):
        context = ssl.create_default_context(cafile=sys.argv[2])
    async with websockets.connect(url, ssl=context, open_timeout=5) as ws:
        await ws.send(bytes([0xE5, 0, 0]))  # the key request: command -27, empty payload
        frame = await asyncio.wait_for(ws.recv(), 5)
        if not isinstance(frame, bytes) or frame[0] != 0xE5:
            sys.exit("no key message")
        length = frame[1] << 8 | frame[2]
        if len(frame) != 3 + length:
            sys.exit("key message of the wrong length")
        print("key", frame[3])


asyncio.run(main())
