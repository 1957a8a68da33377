// Serves the pages as the test server does and prints the origin; ends when
// standard input closes. For page checks driven from outside Node.
import { startServer } from './server.mjs';

const server = await startServer();
process.stdout.write(`${server.origin}\n`);
process.stdin.resume();
process.stdin.on('end', () => server.close().then(() => process.exit(0)));
