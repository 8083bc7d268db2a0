"""The smallest fake: answers every GET with the request path."""

import loopback


class Echo(loopback.QuietHandler):
    def do_GET(self):
        body = self.path.encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


if __name__ == "__main__":
    raise SystemExit(loopback.serve(Echo, loopback.arguments(__doc__).port))
