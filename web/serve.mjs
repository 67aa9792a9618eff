// node web/serve.mjs PAGE [PORT]: serves the page PAGE at / on 127.0.0.1,
// port PORT (8723 by default; any free port when it is taken, or with 0),
// prints its address and runs until interrupted. Any other path is 404.
import { readFileSync } from "node:fs";
import { createServer } from "node:http";

const [page, portText = "8723"] = process.argv.slice(2);
if (!page) {
  console.error("usage: node web/serve.mjs PAGE [PORT]");
  process.exit(2);
}

const server = createServer((request, response) => {
  const path = new URL(request.url ?? "/", "http://127.0.0.1").pathname;
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405, { Allow: "GET, HEAD" }).end();
  } else if (path === "/" || path === "/index.html" || path === "/dravelin.html") {
    // Read on every request, so that a rebuilt page is served at once.
    const body = readFileSync(page);
    response.writeHead(200, {
      "Content-Type": "text/html; charset=utf-8",
      "Content-Length": body.length,
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
    });
    response.end(request.method === "HEAD" ? undefined : body);
  } else {
    response.writeHead(404, { "Content-Type": "text/plain; charset=utf-8" }).end("Not found\n");
  }
});

function listen(port) {
  server.once("error", (error) => {
    if (error.code === "EADDRINUSE" && port !== 0) {
      listen(0);
    } else {
      throw error;
    }
  });
  server.listen(port, "127.0.0.1");
}
server.once("listening", () => {
  const { port: bound } = server.address();
  console.log(`Dravelin's web page: http://127.0.0.1:${bound}/  (Ctrl+C stops)`);
});
listen(Number(portText));
for (const signal of ["SIGINT", "SIGTERM"]) {
  process.on(signal, () => server.close(() => process.exit(0)));
}
