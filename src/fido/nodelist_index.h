// Looking up FidoNet addresses in CrossPoint's nodelist index.
#pragma once
