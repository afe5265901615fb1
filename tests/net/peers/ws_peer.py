"""A WebSocket peer for the runner's interop tests, on 127.0.0.1.

Each mode prints one line per thing it saw, flushed at once, for the test
reading its output:

  server [CERT KEY]        listen (TLS with the files), print "port N"; echo
                           every message with its type; on the text
                           "close-me" close with 1000 and print
                           "server-closed code=C after=SECONDS" once the TCP
                           connection is gone; a connection the other side
                           ends prints "ended code=C".
  echo-client URL SIZE...  send a binary and a text message of each size,
                           print "echo KIND SIZE ok" or "... bad" for each
                           echo, then close with 1000 and print
                           "client-closed code=C after=SECONDS".
  wait-client URL          connect, print "open", wait for the server to end
                           the connection, print "ended code=C".
  burst URL COUNT LIMIT    COUNT clients at once, each allowed LIMIT seconds
                           to open; each sends one message and waits for its
                           echo; print "burst served=K of COUNT in SECONDS".

Every wait is bounded: the runner on the other side may be wrong.
"""
import asyncio
import ssl
import sys
import time

import websockets

CLOSE_TIMEOUT = 3
STEP_TIMEOUT = 10


def say(text):
    print(text, flush=True)


def payload(size, text):
    if text:
        return "".join(chr(ord("a") + (i * 7) % 26) for i in range(size))
    return bytes((i * 31 + 7) % 256 for i in range(size))


async def serve(arguments):
    context = None
    if len(arguments) == 2:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(arguments[0], arguments[1])

    async def handler(connection, path=None):
        try:
            async for message in connection:
                if message == "close-me":
                    start = time.monotonic()
                    await connection.close(1000)
                    await connection.wait_closed()
                    say("server-closed code=%s after=%.3f" % (connection.close_code, time.monotonic() - start))
                    return
                await connection.send(message)
        except websockets.ConnectionClosed:
            pass
        await connection.wait_closed()
        say("ended code=%s" % connection.close_code)

    async with websockets.serve(handler, "127.0.0.1", 0, ssl=context, max_size=None,
                                close_timeout=CLOSE_TIMEOUT, ping_interval=None) as server:
        say("port %d" % server.sockets[0].getsockname()[1])
        await asyncio.sleep(120)


async def echo_client(url, sizes):
    async with websockets.connect(url, max_size=None, open_timeout=STEP_TIMEOUT,
                                  close_timeout=CLOSE_TIMEOUT, ping_interval=None) as connection:
        for size in sizes:
            for text in (False, True):
                sent = payload(size, text)
                await connection.send(sent)
                try:
                    echo = await asyncio.wait_for(connection.recv(), STEP_TIMEOUT)
                except asyncio.TimeoutError:
                    echo = None
                say("echo %s %d %s" % ("text" if text else "binary", size, "ok" if echo == sent else "bad"))
        start = time.monotonic()
        await connection.close(1000)
        await connection.wait_closed()
        say("client-closed code=%s after=%.3f" % (connection.close_code, time.monotonic() - start))


async def wait_client(url):
    async with websockets.connect(url, open_timeout=STEP_TIMEOUT, close_timeout=CLOSE_TIMEOUT,
                                  ping_interval=None) as connection:
        say("open")
        try:
            await asyncio.wait_for(connection.recv(), 30)
        except (websockets.ConnectionClosed, asyncio.TimeoutError):
            pass
        await connection.wait_closed()
        say("ended code=%s" % connection.close_code)


async def burst(url, count, limit):
    async def one(index):
        try:
            async with websockets.connect(url, open_timeout=limit, close_timeout=CLOSE_TIMEOUT,
                                          ping_interval=None) as connection:
                message = "client %d" % index
                await connection.send(message)
                return await asyncio.wait_for(connection.recv(), STEP_TIMEOUT) == message
        except (OSError, asyncio.TimeoutError, websockets.WebSocketException):
            return False

    start = time.monotonic()
    served = await asyncio.gather(*(one(i) for i in range(count)))
    say("burst served=%d of %d in %.3f" % (sum(served), count, time.monotonic() - start))


def main():
    mode, arguments = sys.argv[1], sys.argv[2:]
    if mode == "server":
        asyncio.run(serve(arguments))
    elif mode == "echo-client":
        asyncio.run(echo_client(arguments[0], [int(size) for size in arguments[1:]]))
    elif mode == "wait-client":
        asyncio.run(wait_client(arguments[0]))
    elif mode == "burst":
        asyncio.run(burst(arguments[0], int(arguments[1]), float(arguments[2])))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
