# A throwaway RFC 3161 time-stamp server on the loopback address, answering
# with `openssl ts -reply` from the folder it is started in (tsa.cnf, tsa.pem,
# tsa.key, serial). Prints its port, then serves until it is ended.
import http.server
import subprocess


class TimeStamps(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        with open("query.tsq", "wb") as f:
            f.write(query)
        made = subprocess.run(["openssl", "ts", "-reply", "-config", "tsa.cnf", "-queryfile", "query.tsq",
                               "-out", "reply.tsr"], capture_output=True)
        body = b""
        if made.returncode == 0:
            with open("reply.tsr", "rb") as f:
                body = f.read()
        self.send_response(200 if body else 500)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), TimeStamps)
print(server.server_address[1], flush=True)
server.serve_forever()
