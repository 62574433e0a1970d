"""WebSocket test peer (python3-websockets). The request path picks the behaviour:
/echo   answers every message with its 4-byte big-endian length and the message itself
        (a text message is answered with b"TEXT")
/sizes  sends binary frames of 0, 125, 126, 65535, 65536 and 1 MiB bytes
/split  sends one game message split across two frames
/ping   pings with a payload and reports whether the matching pong came back
/close  sends b"bye" and closes
/drop   sends b"bye" and drops the TCP connection without a closing handshake
Prints "PORT <n>" once listening. Optional --cert/--key serve TLS."""
import argparse
import asyncio
import ssl
import struct
import sys

import websockets

SIZES = [0, 125, 126, 65535, 65536, 1 << 20]


def pattern(n, seed):
    return bytes((i * 31 + seed) & 0xFF for i in range(n))


async def handler(ws, path=None):
    path = path if path is not None else ws.path
    try:
        if path == "/echo":
            async for msg in ws:
                if isinstance(msg, str):
                    await ws.send(b"TEXT")
                else:
                    await ws.send(struct.pack(">I", len(msg)) + msg)
        elif path == "/sizes":
            for i, n in enumerate(SIZES):
                await ws.send(pattern(n, i))
            await ws.wait_closed()
        elif path == "/split":
            await ws.send(b"\x07\x00\x05he")
            await ws.send(b"llo")
            await ws.wait_closed()
        elif path == "/ping":
            waiter = await ws.ping(b"P-123")
            try:
                await asyncio.wait_for(waiter, 3)
                await ws.send(b"pong ok")
            except asyncio.TimeoutError:
                await ws.send(b"no pong")
            await ws.wait_closed()
        elif path == "/close":
            await ws.send(b"bye")
            await ws.close()
        elif path == "/drop":
            await ws.send(b"bye")
            await asyncio.sleep(0.05)
            ws.transport.abort()
    except websockets.ConnectionClosed:
        pass


async def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert")
    ap.add_argument("--key")
    args = ap.parse_args()
    ctx = None
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
    async with websockets.serve(handler, "127.0.0.1", 0, ssl=ctx, max_size=None,
                                compression=None, ping_interval=None) as server:
        port = server.sockets[0].getsockname()[1]
        print(f"PORT {port}", flush=True)
        await asyncio.Future()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
