"""An HTTP/1.1 server for the runner's interop tests, on 127.0.0.1: prints
"port N", then serves until it is ended.

  /hello        200 with "hello from the peer"
  /missing      404 with "no such page"
  /redirect     302 to /hello
  /chunked      200, the body in chunks
  /gzip         200; gzip-encoded when the request accepts gzip, else a
                plain body saying it was not asked for
  /cut          announces 100000 bytes, sends 1000 and closes
  /cut-chunked  sends one chunk and closes without the last one
"""
import gzip
import http.server
import sys

HELLO = b"hello from the peer"
GZIP_TEXT = b"".join(b"line %d of a body worth compressing\n" % i for i in range(200))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *arguments):
        pass

    def send_body(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_chunks(self, chunks, last=True):
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for chunk in chunks:
            self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        if last:
            self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()

    def do_GET(self):
        if self.path == "/hello":
            self.send_body(200, HELLO)
        elif self.path == "/missing":
            self.send_body(404, b"no such page")
        elif self.path == "/redirect":
            self.send_body(302, b"", [("Location", "/hello")])
        elif self.path == "/chunked":
            self.send_chunks([b"first chunk, ", b"second chunk, ", b"third chunk"])
        elif self.path == "/gzip":
            accepted = self.headers.get("Accept-Encoding", "")
            if "gzip" in accepted:
                self.send_body(200, gzip.compress(GZIP_TEXT), [("Content-Encoding", "gzip")])
            else:
                self.send_body(200, b"gzip was not asked for")
        elif self.path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            self.close_connection = True
        elif self.path == "/cut-chunked":
            self.send_chunks([b"y" * 1000], last=False)
            self.close_connection = True
        else:
            self.send_body(400, b"unknown path")


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
