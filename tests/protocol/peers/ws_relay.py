"""WebSocket relay for the session tests (python3-websockets): every binary message from the
client goes to a TCP game server on 127.0.0.1:<target port>, and whatever that server sends
goes back as binary messages. The game framing rides inside unchanged.
Usage: ws_relay.py TARGET_PORT. Prints "PORT <n>" once listening; exits on stdin EOF."""
import asyncio
import sys

import websockets


async def relay(ws, target_port):
    reader, writer = await asyncio.open_connection("127.0.0.1", target_port)

    async def up():
        async for msg in ws:
            writer.write(msg if isinstance(msg, bytes) else msg.encode())
            await writer.drain()
        writer.close()

    async def down():
        while True:
            data = await reader.read(65536)
            if not data:
                break
            await ws.send(data)
        await ws.close()

    tasks = [asyncio.ensure_future(up()), asyncio.ensure_future(down())]
    try:
        await asyncio.wait(tasks, return_when=asyncio.FIRST_COMPLETED)
    finally:
        for t in tasks:
            t.cancel()
        writer.close()


async def main():
    target_port = int(sys.argv[1])

    async def handler(ws, path=None):
        try:
            await relay(ws, target_port)
        except (ConnectionError, websockets.ConnectionClosed):
            pass

    server = await websockets.serve(handler, "127.0.0.1", 0, max_size=None)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    loop = asyncio.get_running_loop()
    await loop.run_in_executor(None, sys.stdin.read)  # the test closes stdin to stop us
    server.close()


asyncio.run(main())
