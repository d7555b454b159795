#pragma once

/**
 * Sends the X server everything the program has asked it to draw and waits until the server
 * has handled it: one round trip on Qt's own connection. The server handles a client's
 * requests in order, so once it answers a request sent after the drawing, the drawing is on
 * the screen. Does nothing on any platform other than X11 (the offscreen one included). A
 * broken connection ends the wait at once; Qt's own event reader reports it. Throws nothing.
 */
void x11WaitUntilDrawn();
